#pragma once
// The line editor of a text field, and the key that ended the edit.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "form/form_table.h"

namespace chvox {

// Edits a copy of `initial` at the end of the text on screen row `row` and
// returns it whatever key ended the edit. Sets escapeFlag or enterFlag, or
// upFlag or downFlag, which the screens clear after acting on them.
std::string EditLine(Console& console, NavFlags& nav, uint8_t row, int16_t maxLen, std::string_view initial);

}  // namespace chvox
