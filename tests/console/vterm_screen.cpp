#include "vterm_screen.h"

namespace chvox::test {
namespace {

int Colour(const VTermColor& colour, bool isDefault, bool bold) {
  if (isDefault || !VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  const int index = colour.indexed.idx;
  return bold && index < 8 ? index + 8 : index;
}

int Rgb(const VTermColor& colour) {
  const bool isDefault = VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
  if (isDefault || !VTERM_COLOR_IS_RGB(&colour)) return -1;
  return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}

}  // namespace

ShownCell VtermScreen::At(int column, int row) const {
  VTermScreenCell cell{};
  CellAt(column, row, cell);
  ShownCell shown;
  shown.glyph = cell.chars[0];
  shown.foreground = Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), cell.attrs.bold);
  shown.background = Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), false);
  shown.foregroundRgb = Rgb(cell.fg);
  shown.backgroundRgb = Rgb(cell.bg);
  shown.blink = cell.attrs.blink;
  shown.bold = cell.attrs.bold;
  shown.reverse = cell.attrs.reverse;
  return shown;
}

}  // namespace chvox::test
