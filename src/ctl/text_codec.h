#pragma once
// Texts of the settings file, code page 437 bytes, as UTF-8 for people and
// documents, and back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "text/printable.h"
#include "text/utf8.h"

namespace chvox::ctl {

// Bytes 0-31 and 127: the compiler would copy them into its output raw.
constexpr bool IsControl(uint8_t byte) { return byte < 32 || byte == 127; }

// As the editor's screens show the text: every byte as its glyph, the control
// bytes as their DOS symbols and 0 as a blank, so the result is one line.
std::string ShownText(std::string_view bytes);

// For TOML and JSON: control bytes as the characters of the same number (the
// writers escape them), every other byte as its glyph, so nothing is lost.
std::string DocumentText(std::string_view bytes);

// UTF-8 to code page 437 bytes: the bytes, or why the text cannot be stored
// (not UTF-8, a character code page 437 lacks, a control character).
struct TextError {
  std::string reason;
};
std::variant<std::string, TextError> StoredText(std::string_view utf8);

}  // namespace chvox::ctl
