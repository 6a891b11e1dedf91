#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace chvox {

// A prompt and its value with the shading of the unused length: colour 15 for
// the active field, 9 for an inactive one.
void DrawField(Console& console, uint8_t row, uint8_t colour, int16_t maxLen, std::string_view prompt,
               std::string_view value);

}  // namespace chvox
