#pragma once
// The console's 80 x 25 cells as an SVG image: the code page 437 glyphs in a
// monospace font over the 16-colour VGA palette.
#include <optional>
#include <string>

#include "console/device.h"

namespace chvox {

struct CellPosition {
  int column;  // 1-based
  int row;
};

// One <rect> per run of cells with the same non-black background on a row, one
// <text> per run of glyphs with the same colour; blinking text and the cursor
// (an underline, if given) blink as SVG animations.
std::string SvgPicture(const Cells& cells, std::optional<CellPosition> cursor);

}  // namespace chvox
