#pragma once
// What a host leaves behind of the program's screen (Host::Epilogue): the
// frame's rows above its cursor, each as far as its text goes.
#include "console/device.h"
#include "text/cp437.h"

namespace chvox {

// How many columns of `row` (1-based) hold its text. Trailing blanks in the
// attribute of the row's last cell are the rest of a cleared row; a blank in
// another attribute belongs to the text.
inline int FarewellRowLength(const Cells& cells, int row) {
  const Cell* line = &cells[CellIndex(1, row)];
  const uint8_t fill = line[kColumns - 1].attr;
  int last = kColumns;
  while (last > 0 && cp437::IsBlank(line[last - 1].ch) && line[last - 1].attr == fill) --last;
  return last;
}

}  // namespace chvox
