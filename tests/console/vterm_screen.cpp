/*
 * Reads one cell of the emulated terminal into the plain record the tests compare. Each colour is
 * examined twice, as a palette index and as RGB, so at most one of the two results differs from
 * -1.
 */
#include "vterm_screen.h"

namespace chvox::test {
namespace {

// The default is ruled out first because libvterm flags it separately from the indexed or RGB
// kind. Bold lifts 1 to 9 but leaves 9 alone.
int Colour(const VTermColor& color, bool isDefault, bool bold) {
  if (isDefault || !VTERM_COLOR_IS_INDEXED(&color)) return -1;
  const int index = color.indexed.idx;
  return bold && index < 8 ? index + 8 : index;
}

int Rgb(const VTermColor& color) {
  const bool isDefault = VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color);
  if (isDefault || !VTERM_COLOR_IS_RGB(&color)) return -1;
  return color.rgb.red << 16 | color.rgb.green << 8 | color.rgb.blue;
}

}  // namespace

ShownCell VtermScreen::At(int column, int row) const {
  VTermScreenCell cell{};
  CellAt(column, row, cell);
  ShownCell shown;
  shown.glyph = cell.chars[0];
  shown.foreground = Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), cell.attrs.bold);
  // Bold brightens text only, hence false here.
  shown.background = Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), false);
  shown.foregroundRgb = Rgb(cell.fg);
  shown.backgroundRgb = Rgb(cell.bg);
  shown.blink = cell.attrs.blink;
  shown.bold = cell.attrs.bold;
  shown.reverse = cell.attrs.reverse;
  return shown;
}

}  // namespace chvox::test
