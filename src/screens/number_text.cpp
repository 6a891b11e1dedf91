/*
 * Reads a numeric field in one pass from left to right, sign and base first, then digit by digit.
 */
#include "screens/number_text.h"

#include <optional>

namespace chvox {
namespace {

// Empty for a character outside the base, which makes the caller drop the whole number: "12a"
// gives 0, not 12.
std::optional<uint32_t> DigitValue(char c, uint32_t base) {
  uint32_t digit = 0;
  if (c >= '0' && c <= '9') {
    digit = static_cast<uint32_t>(c - '0');
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    digit = static_cast<uint32_t>(c - 'a' + 10);
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    digit = static_cast<uint32_t>(c - 'A' + 10);
  } else {
    return std::nullopt;
  }
  return digit;
}

}  // namespace

uint16_t NumberFromText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Blanks, a sign or "$" with no digit after them end here.
  if (i == text.size()) return 0;
  // Unsigned arithmetic wraps at 32 bits, as the value always has.
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const std::optional<uint32_t> digit = DigitValue(text[i], base);
    if (!digit) return 0;
    value = value * base + *digit;
  }
  // "-1" wraps to 0xFFFFFFFF and is stored as 65535; "70000" keeps 4464.
  if (negative) value = 0u - value;
  return static_cast<uint16_t>(value & 0xFFFFu);
}

}  // namespace chvox
