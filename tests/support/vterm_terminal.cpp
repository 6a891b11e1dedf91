/*
 * Feeds a program's output into libvterm and answers what a terminal would then show. Feed updates
 * libvterm's screen, and the callbacks note modes, bells and scrolled lines in the members
 * meanwhile; cells, cursor and pen are fetched from libvterm on demand. Keys, pastes and clicks go
 * the other way: libvterm encodes them into its output buffer, which TakeReplies empties. Callers
 * count from 1 and libvterm from 0, so positions are converted on the way in and out.
 */
#include "support/vterm_terminal.h"

#include <array>
#include <stdexcept>

namespace chvox::test {

VtermTerminal::VtermTerminal(int columns, int rows)
    : vt_(vterm_new(rows, columns)), screen_(nullptr), columns_(columns), rows_(rows) {
  if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Gives libvterm a second buffer; without one it refuses the switch and altScreen_ would stay
  // false.
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps the pointer to this table, not a copy. It keeps `this` as well
  // and hands it to each callback as `user`.
  static const VTermScreenCallbacks kCallbacks{
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &VtermTerminal::OnTermProp,
      .bell = &VtermTerminal::OnBell,
      .resize = nullptr,
      .sb_pushline = &VtermTerminal::OnPushLine,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // Initialises encoding, tab stops and pen; without it they are undefined.
  vterm_screen_reset(screen_, 1);
}

VtermTerminal::~VtermTerminal() { vterm_free(vt_); }

int VtermTerminal::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto& self = *static_cast<VtermTerminal*>(user);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN:
      self.altScreen_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORVISIBLE:
      self.cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self.cursorShape_ = value->number;
      break;
    case VTERM_PROP_MOUSE:
      self.mouseMode_ = value->number;
      break;
    case VTERM_PROP_CURSORBLINK:
      self.cursorBlinks_ = value->boolean != 0;
      break;
    case VTERM_PROP_TITLE:
    case VTERM_PROP_ICONNAME:
      self.title_.assign(value->string);
      break;
    default:
      break;
  }
  // Accepts the change; libvterm does not store a property whose callback returns 0.
  return 1;
}

int VtermTerminal::OnBell(void* user) {
  ++static_cast<VtermTerminal*>(user)->bells_;
  return 1;
}

int VtermTerminal::OnPushLine(int, const VTermScreenCell*, void* user) {
  ++static_cast<VtermTerminal*>(user)->scrolled_;
  return 1;
}

void VtermTerminal::Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

void VtermTerminal::Resize(int columns, int rows) {
  // CellAt checks its bounds against these, so they must change together with libvterm's own size.
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

bool VtermTerminal::CellAt(int column, int row, VTermScreenCell& cell) const {
  // Cleared first, so a position off the screen leaves an empty cell and not the caller's old one.
  cell = VTermScreenCell{};
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return false;
  return vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell) != 0;
}

int VtermTerminal::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return position.col + 1;
}

int VtermTerminal::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return position.row + 1;
}

VTermValue VtermTerminal::PenAttribute(VTermAttr attribute) const {
  VTermValue value{};
  vterm_state_get_penattr(vterm_obtain_state(vt_), attribute, &value);
  return value;
}

void VtermTerminal::Key(VTermKey key, VTermModifier modifiers) { vterm_keyboard_key(vt_, key, modifiers); }
void VtermTerminal::Char(char32_t c, VTermModifier modifiers) { vterm_keyboard_unichar(vt_, c, modifiers); }
void VtermTerminal::StartPaste() { vterm_keyboard_start_paste(vt_); }
void VtermTerminal::EndPaste() { vterm_keyboard_end_paste(vt_); }

void VtermTerminal::Click(int column, int row, int button, VTermModifier modifiers) {
  // A button event carries no position: libvterm reports it at the last place the mouse moved to,
  // so the move comes first.
  vterm_mouse_move(vt_, row - 1, column - 1, modifiers);
  vterm_mouse_button(vt_, button, true, modifiers);
  // The wheel has no release.
  if (button < 4) vterm_mouse_button(vt_, button, false, modifiers);
}

std::string VtermTerminal::TakeReplies() {
  std::string replies;
  // Reading takes the bytes out of libvterm's buffer, so the loop ends at 0 and the next call
  // returns just what came since.
  std::array<char, 4096> chunk{};
  while (const size_t n = vterm_output_read(vt_, chunk.data(), chunk.size())) replies.append(chunk.data(), n);
  return replies;
}

}  // namespace chvox::test
