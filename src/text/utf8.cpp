/*
 * Decodes UTF-8 strictly; checking, counting and finding offsets all step through the same
 * decoder, so they agree on where a character ends even in malformed text.
 */
#include "text/utf8.h"

#include <cstdint>

namespace chvox {

std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
  const size_t start = at;
  // The caller must pass `at` below text.size(), as the loops further down do.
  const auto lead = static_cast<uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  size_t extra = 0;
  char32_t c = 0;
  // The smallest value that needs this many bytes: C0 AF decodes to 0x2F, below 0x80, and is
  // refused as overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  for (size_t i = 0; i < extra; ++i, ++at) {
    if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) {
      // Goes back even if some continuation bytes were good, so they are read again on their own.
      at = start + 1;
      return std::nullopt;
    }
    c = (c << 6) | (static_cast<uint8_t>(text[at]) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    at = start + 1;
    return std::nullopt;
  }
  return c;
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (!NextCodePoint(text, at)) return false;
  }
  return true;
}

size_t Characters(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); ++count) NextCodePoint(text, at);
  return count;
}

size_t ByteOffset(std::string_view text, size_t count) {
  size_t at = 0;
  // A count larger than the text holds stops at its size.
  for (; at < text.size() && count > 0; --count) NextCodePoint(text, at);
  return at;
}

}  // namespace chvox
