#include "vterm_screen.h"

namespace chvox::test {
namespace {

int Colour(const VTermColor& colour, bool isDefault, bool bold) {
  if (isDefault || !VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  const int index = colour.indexed.idx;
  return bold && index < 8 ? index + 8 : index;
}

}  // namespace

VtermScreen::VtermScreen(int columns, int rows) : vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.sb_pushline = PushLine;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

int VtermScreen::PushLine(int, const VTermScreenCell*, void* user) {
  ++static_cast<VtermScreen*>(user)->scrolled_;
  return 1;
}

void VtermScreen::Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

void VtermScreen::Resize(int columns, int rows) { vterm_set_size(vt_, rows, columns); }

ShownCell VtermScreen::At(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  ShownCell shown;
  shown.glyph = cell.chars[0];
  shown.foreground = Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), cell.attrs.bold);
  shown.background = Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), false);
  shown.blink = cell.attrs.blink;
  shown.bold = cell.attrs.bold;
  shown.reverse = cell.attrs.reverse;
  return shown;
}

int VtermScreen::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return position.col + 1;
}

int VtermScreen::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return position.row + 1;
}

}  // namespace chvox::test
