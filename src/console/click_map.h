#pragma once
// Where a click on the screen stands for keys. Each screen keeps a small table
// of the places that take a click, and one rule turns a click into the keys a
// person would press for the same move, so that the screens' key loops read
// keys alone. Pure, and the same on every platform: a device reports only
// where the mouse was pressed (MouseEvent).
#include <cstdint>
#include <span>
#include <vector>

#include "console/device.h"

namespace chvox {

// Cells of one row that take a click, and what a click there stands for: the
// key of `code` (a menu line's number), or with `code` 0 the moves with Up and
// Down from the current item to `item`.
struct ClickPlace {
  uint8_t row = 0;
  uint8_t firstColumn = 1;
  uint8_t lastColumn = kColumns;
  uint8_t code = 0;
  uint8_t item = 0;
};

constexpr ClickPlace KeyPlace(uint8_t row, uint8_t firstColumn, uint8_t lastColumn, uint8_t code) {
  return ClickPlace{row, firstColumn, lastColumn, code, 0};
}
// The whole row, unless the columns are given.
constexpr ClickPlace ItemPlace(uint8_t row, uint8_t item, uint8_t firstColumn = 1, uint8_t lastColumn = kColumns) {
  return ClickPlace{row, firstColumn, lastColumn, 0, item};
}

// A screen's places, and where it keeps its current item, from which the
// moves to an item start (null where no place names an item).
struct ClickMap {
  std::span<const ClickPlace> places;
  const uint8_t* currentItem = nullptr;
};

// The keys `event` stands for on the screen of `map`: for a press of the left
// button on a place, the place's key, or as many Up or Down as take the
// current item to the place's; for the wheel turned up or down, Up or Down.
// None for anything else: another button, a modifier held (the terminal's
// own, as Shift is for its selection), a cell no place covers, the current
// item itself.
std::vector<Key> KeysOfClick(const ClickMap& map, const MouseEvent& event);

}  // namespace chvox
