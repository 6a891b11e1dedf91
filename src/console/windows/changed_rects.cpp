/*
 * Compares two pictures cell by cell and gathers the differences into few rectangles. RowRuns
 * finds the changed stretches of one row, and ChangedRects stacks equal stretches of adjacent
 * rows. Rows are taken in ascending order, which the stacking relies on.
 */
#include "console/windows/changed_rects.h"

#include <algorithm>

namespace chvox::windows {
namespace {

// The runs of changes on `row`, 0-based, runs closer than kJoinedGap joined.
std::vector<CellRect> RowRuns(const ConsoleCells& shown, const ConsoleCells& wanted, int row) {
  std::vector<CellRect> runs;
  const size_t start = static_cast<size_t>(row) * kColumns;
  for (int column = 0; column < kColumns; ++column) {
    if (shown[start + static_cast<size_t>(column)] == wanted[start + static_cast<size_t>(column)]) continue;
    // After a change at column 10, one at 14 joins it (14 - 10 = 4, three unchanged cells
    // between); one at 15 starts a new run.
    if (!runs.empty() && column - runs.back().right <= kJoinedGap) {
      runs.back().right = static_cast<int16_t>(column);
    } else {
      const auto at = static_cast<int16_t>(column);
      const auto line = static_cast<int16_t>(row);
      runs.push_back(CellRect{at, line, at, line});
    }
  }
  return runs;
}

}  // namespace

std::vector<CellRect> ChangedRects(const ConsoleCells& shown, const ConsoleCells& wanted) {
  std::vector<CellRect> rects;
  for (int row = 0; row < kRows; ++row) {
    for (const CellRect& run : RowRuns(shown, wanted, row)) {
      const auto above = std::find_if(rects.begin(), rects.end(), [&](const CellRect& r) {
        // Both edges must match: a run wider or narrower than the one above starts its own
        // rectangle.
        return r.bottom == row - 1 && r.left == run.left && r.right == run.right;
      });
      if (above != rects.end()) {
        above->bottom = static_cast<int16_t>(row);
      } else {
        rects.push_back(run);
      }
    }
  }
  return rects;
}

}  // namespace chvox::windows
