/*
 * Turns code page 437 bytes into UTF-8 and back, one character at a time. ShownText and
 * DocumentText take any byte and differ only in the control bytes; StoredText goes the other way
 * and stops at the first character it cannot store, with the reason.
 */
#include "ctl/text_codec.h"

#include <array>
#include <cstdio>
#include <optional>

#include "text/cp437.h"

namespace chvox::ctl {

namespace {

// The character itself as messages show text (a C1 control as \xNN) and its
// number.
std::string Named(char32_t c) {
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), "U+%04X", static_cast<unsigned>(c));
  // A control character is given by number alone, as U+0009 for a tab.
  if (c < 32 || c == 127) return code.data();
  std::string character;
  AppendUtf8(character, c);
  return "'" + Printable(character) + "' (" + code.data() + ")";
}

}  // namespace

std::string ShownText(std::string_view bytes) {
  std::string out;
  for (const char b : bytes) AppendUtf8(out, cp437::ToUnicode(static_cast<uint8_t>(b)));
  return out;
}

std::string DocumentText(std::string_view bytes) {
  std::string out;
  for (const char b : bytes) {
    const auto byte = static_cast<uint8_t>(b);
    // Byte 1 comes out as U+0001, not as the glyph ShownText gives.
    AppendUtf8(out, IsControl(byte) ? char32_t{byte} : cp437::ToUnicode(byte));
  }
  return out;
}

std::variant<std::string, TextError> StoredText(std::string_view utf8) {
  std::string bytes;
  // NextCodePoint moves at past the character it read, so the loop has no step of its own.
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = NextCodePoint(utf8, at);
    if (!c) return TextError{"not valid UTF-8"};
    if (*c < 32 || *c == 127) return TextError{"control character " + Named(*c)};
    const std::optional<uint8_t> code = cp437::FromUnicode(*c);
    if (!code) return TextError{Named(*c) + " is not in code page 437"};
    // The glyphs of the control codes stand for those codes.
    if (IsControl(*code)) return TextError{Named(*c) + " stands for control code " + std::to_string(*code)};
    bytes += static_cast<char>(*code);
  }
  return bytes;
}

}  // namespace chvox::ctl
