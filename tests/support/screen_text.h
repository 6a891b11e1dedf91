#pragma once
// Reading the console's cells back in tests.
#include <cstdint>
#include <string>

#include "console/console.h"

namespace chvox::test {

// The characters of columns first..last of a row, as code page 437 bytes.
std::string RowText(const Console& console, int row, int first = 1, int last = kColumns);
// Row text with trailing blanks removed.
std::string TrimmedRow(const Console& console, int row);
uint8_t AttrAt(const Console& console, int column, int row);
// True when every cell of columns first..last on the row has the attribute.
bool RunHasAttr(const Console& console, int row, int first, int last, uint8_t attr);

}  // namespace chvox::test
