/*
 * Walks the bytes one decoded character at a time and copies each as it stands or escapes all of
 * its bytes.
 */
#include "text/printable.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "text/utf8.h"

namespace chvox {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char b : bytes) {
    std::array<char, 8> escaped{};
    // Going through uint8_t first keeps a negative char from being sign-extended, so 0x9B prints
    // as \x9B.
    std::snprintf(escaped.data(), escaped.size(), "\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(b)));
    out += escaped.data();
  }
}

}  // namespace

std::string Printable(std::string_view bytes) {
  std::string out;
  for (size_t at = 0; at < bytes.size();) {
    const size_t start = at;
    const std::optional<char32_t> c = NextCodePoint(bytes, at);
    // After a refused sequence this is a single byte, and decoding resumes at the next.
    const std::string_view character = bytes.substr(start, at - start);
    if (!c || IsControl(*c)) {
      AppendEscaped(out, character);
    } else {
      out += character;
    }
  }
  return out;
}

}  // namespace chvox
