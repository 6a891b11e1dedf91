/*
 * Translates the program's DOS cells into console cells for one blink phase, and tells whether the
 * phase matters at all.
 */
#include "console/windows/console_cells.h"

#include <algorithm>

#include "text/cp437.h"

namespace chvox::windows {

ConsoleCell ToConsoleCell(Cell cell, BlinkPhase phase) {
  const auto background = static_cast<uint16_t>(cell.attr & kBackgroundBits);
  uint16_t text = cell.attr & kTextColorBits;
  // Text in its background's colour cannot be seen: in the hidden phase 0x9E, yellow blinking on
  // blue, becomes 0x11, blue on blue.
  if ((cell.attr & kBlinkBit) != 0 && phase == BlinkPhase::kHidden) text = background >> kBackgroundShift;
  // Every glyph of code page 437 lies in the Basic Multilingual Plane.
  return ConsoleCell{static_cast<char16_t>(cp437::ToUnicode(cell.ch)), static_cast<uint16_t>(background | text)};
}

void ToConsoleCells(const Cells& cells, BlinkPhase phase, ConsoleCells& out) {
  // Cells keep their index, so `out` needs room for as many as `cells` holds.
  std::transform(cells.begin(), cells.end(), out.begin(), [phase](Cell cell) { return ToConsoleCell(cell, phase); });
}

bool AnyBlinking(const Cells& cells) {
  return std::any_of(cells.begin(), cells.end(), [](Cell cell) { return (cell.attr & kBlinkBit) != 0; });
}

}  // namespace chvox::windows
