#pragma once
// UTF-8: encoding one code point, for whatever turns cells or texts into a
// terminal's, a document's or a picture's characters, and the one decoder
// that everything reading UTF-8 goes through.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace chvox {

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One code point at a time: the next one from `at` (moved past it), or
// nothing for a malformed, overlong or surrogate sequence (`at` then past its
// first byte, so that each byte of one is a character of its own).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at);

bool IsUtf8(std::string_view text);

// How many characters the text holds (all code page 437 glyphs are one cell
// wide), and the byte offset after the first `count` of them.
size_t Characters(std::string_view text);
size_t ByteOffset(std::string_view text, size_t count);

}  // namespace chvox
