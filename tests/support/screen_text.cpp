/*
 * Turns console cells into strings and attribute checks, so a test can compare a whole row or run
 * at once.
 */
#include "support/screen_text.h"

namespace chvox::test {

std::string RowText(const Console& console, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) text.push_back(static_cast<char>(console.At(column, row).ch));
  return text;
}

std::string TrimmedRow(const Console& console, int row) {
  std::string text = RowText(console, row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

uint8_t AttrAt(const Console& console, int column, int row) { return console.At(column, row).attr; }

bool RunHasAttr(const Console& console, int row, int first, int last, uint8_t attr) {
  for (int column = first; column <= last; ++column)
    if (console.At(column, row).attr != attr) return false;
  return true;
}

}  // namespace chvox::test
