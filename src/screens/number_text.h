#pragma once
// A numeric field's text read as the number the settings store.
#include <cstdint>
#include <string_view>

namespace chvox {

// The number typed into a numeric field: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits. The value is taken in 32 bits
// and its low 16 bits are kept. Anything else, an empty text or a trailing blank
// included, gives 0 without complaint, as the operator has always seen it.
uint16_t NumberFromText(std::string_view text);

}  // namespace chvox
