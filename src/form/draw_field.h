#pragma once
// Drawing a field of the form: its prompt, its value and the rest of its length.
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "form/form_table.h"

namespace chvox {

// A prompt and its value with the shading of the unused length: in the
// active colour for the highlighted field, the inactive one for the others.
void DrawField(Console& console, uint8_t row, uint8_t color, int16_t maxLen, std::string_view prompt,
               std::string_view value);

// DrawField of a slot of the form.
void DrawSlot(Console& console, const FormTable& form, int slot, uint8_t color);

}  // namespace chvox
