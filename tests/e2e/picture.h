#pragma once
// The whole picture as it looks, to compare a repaint with what was shown before.
#include <vector>

#include "harness.h"

namespace chvox::e2e {

struct Picture {
  std::vector<ScreenCell> cells;
  int column = 0;
  int row = 0;
  bool operator==(const Picture&) const = default;
};

inline Picture TakePicture(const Screen& screen) {
  Picture picture;
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= screen.Columns(); ++column) {
      ScreenCell cell = screen.At(column, row);
      if (cell.glyph == U' ') cell.fg = kNotDos;  // a blank's text color cannot be seen
      picture.cells.push_back(cell);
    }
  }
  picture.column = screen.CursorColumn();
  picture.row = screen.CursorRow();
  return picture;
}

}  // namespace chvox::e2e
