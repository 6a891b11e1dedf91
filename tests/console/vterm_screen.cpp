#include "vterm_screen.h"

namespace chvox::test {
namespace {

int Colour(const VTermColor& colour, bool isDefault, bool bold) {
  if (isDefault || !VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  const int index = colour.indexed.idx;
  return bold && index < 8 ? index + 8 : index;
}

}  // namespace

ShownCell VtermScreen::At(int column, int row) const {
  VTermScreenCell cell{};
  CellAt(column, row, cell);
  ShownCell shown;
  shown.glyph = cell.chars[0];
  shown.foreground = Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), cell.attrs.bold);
  shown.background = Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), false);
  shown.blink = cell.attrs.blink;
  shown.bold = cell.attrs.bold;
  shown.reverse = cell.attrs.reverse;
  return shown;
}

}  // namespace chvox::test
