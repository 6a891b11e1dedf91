#pragma once
// The line editor of a text field, and the key that ended the edit.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "form/form_table.h"

namespace chvox {

// What a screen does when the file it shows changed on disk while a field is
// edited: given the text as edited so far, it takes the change and repaints,
// the field with that text. The edit then goes on as it was.
using EditingChange = std::function<void(std::string_view editing)>;

// Edits a copy of `initial` at the end of the text on screen row `row` and
// returns it whatever key ended the edit. Sets escapeFlag or enterFlag, or
// upFlag or downFlag, which the screens clear after acting on them. A change
// on disk meanwhile goes to `onFileChange` (none: it is passed over).
std::string EditLine(Console& console, NavFlags& nav, uint8_t row, int16_t maxLen, std::string_view initial,
                     const EditingChange& onFileChange = {});

}  // namespace chvox
