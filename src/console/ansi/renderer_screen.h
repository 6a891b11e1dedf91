#pragma once
// What the renderer believes the terminal shows: each cell as far as it can
// be seen, the pen, the cursor and the character set.
#include <array>

#include "console/ansi/renderer_glyphs.h"
#include "console/ansi/renderer_pen.h"
#include "console/device.h"

namespace chvox::render {

struct Shown {
  Cell cell;  // its visible part
  bool known = false;
};

// What a clear leaves as it was: the pen, the cursor, the character set.
struct PenAndCursor {
  Pen pen;
  int column = 0;  // 0: unknown
  int row = 0;
  bool lineDrawing = false;
};

struct Screen {
  std::array<Shown, kCellCount> cells;
  Pen pen;
  int column = 0;  // 0: unknown
  int row = 0;
  bool lineDrawing = false;

  // The terminal shows `cell` in `cellColumn`, `cellRow` now.
  void Remember(Cell cell, int cellColumn, int cellRow) {
    cells[CellIndex(cellColumn, cellRow)] = Shown{Visible(cell), true};
  }
  // The pen, cursor and character set as they stand: what a clear keeps.
  PenAndCursor PenAndCursorNow() const { return PenAndCursor{pen, column, row, lineDrawing}; }
};

}  // namespace chvox::render
