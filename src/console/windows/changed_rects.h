#pragma once
// What a frame changed on the console, as the rectangles of cells that
// WriteConsoleOutputW writes, each in one call.
#include <cstdint>
#include <vector>

#include "console/windows/console_cells.h"

namespace chvox::windows {

// Cells `left` to `right` of rows `top` to `bottom`, 0-based and inclusive,
// as SMALL_RECT holds them.
struct CellRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  bool operator==(const CellRect&) const = default;
};

// A gap of unchanged cells shorter than this between two changes on a row is
// written again with the changes, in one call instead of two: a call costs
// the console more than a few cells do, and the cells show as they did.
inline constexpr int kJoinedGap = 4;

// The cells where `wanted` differs from `shown`: a rectangle for each run of
// changes on a row, runs closer than kJoinedGap joined, and the same run on
// the rows below it taken into its rectangle. Top to bottom; none when
// nothing changed.
std::vector<CellRect> ChangedRects(const ConsoleCells& shown, const ConsoleCells& wanted);

// Every cell, for a picture drawn afresh.
inline constexpr CellRect kWholeScreen{0, 0, kColumns - 1, kRows - 1};

}  // namespace chvox::windows
