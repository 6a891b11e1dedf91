#pragma once
// What shows in place of the program on a window too small for it: the same
// words, laid out the same way, on every host.
#include <string>
#include <vector>

#include "console/device.h"

namespace chvox {

// The smallest window that shows the program; row 25 may be missing.
inline constexpr int kMinimumColumns = kColumns;
inline constexpr int kMinimumRows = kRows - 1;

constexpr bool TooSmallForTheProgram(int columns, int rows) { return columns < kMinimumColumns || rows < kMinimumRows; }

// Stands in a notice line for the multiplication sign, one column wide,
// which each host shows as it can.
inline constexpr char kTimesSign = '\x01';

// A line of the notice and where it starts in the window (1-based).
struct NoticeLine {
  int column = 1;
  int row = 1;
  std::string text;
  bool operator==(const NoticeLine&) const = default;
};

// The notice for a window of `columns` x `rows`: its words wrapped to the
// width (a word wider than the window cut to it), each line centred, the
// lines in the middle rows; lines below the window are left out.
std::vector<NoticeLine> SmallWindowNotice(int columns, int rows);

}  // namespace chvox
