#pragma once
// The fewest bytes that take a terminal from one picture to another, counted
// the way a careful writer would send them. For each run of changed cells on
// a row: the shortest cursor move to its start (or the cells in between
// written again, where that is shorter), the glyphs' UTF-8 bytes, and the
// shortest colour change wherever the attribute changes, in the colour form
// the terminal holds (an ANSI number, a 256-colour entry, RGB). Then the move
// to the final cursor position. A blank whose only change is its invisible
// text colour counts as unchanged. Where it is shorter, a clear of the whole
// screen in one of the picture's backgrounds comes first and only the runs
// left after it are counted. Modes, the cursor's visibility and shape among
// them, are counted apart (wire/mode_bytes.h).
#include <cstddef>

#include "wire/emulator.h"

namespace chvox::bench {

struct LowerBound {
  size_t bytes = 0;
  size_t changedCells = 0;
  size_t runs = 0;
  bool cleared = false;  // the bound starts with a clear
};

LowerBound LowerBoundBytes(const EmulatorScreen& before, const EmulatorScreen& after);

// The parts, exposed for checking them by hand: the shortest cursor move
// (0-based positions; `pendingWrap` after a glyph in the last column) and the
// shortest SGR sequence from one pen to another.
size_t CursorMoveBytes(int fromRow, int fromColumn, bool pendingWrap, int toRow, int toColumn, int rows);
size_t PenChangeBytes(const EmulatorPen& from, const EmulatorPen& to);

}  // namespace chvox::bench
