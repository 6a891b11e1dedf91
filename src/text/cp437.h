#pragma once
// Code page 437, the character set of the console's cells, and how its glyphs
// are shown on terminals that speak Unicode or only ASCII.
#include <cstdint>
#include <optional>

namespace chvox::cp437 {

// The glyph a PC shows for `code`; the control codes have their DOS symbols
// (1 is a smiling face, 27 a left arrow) and code 0 is blank.
char32_t ToUnicode(uint8_t code);

// The code whose glyph is `codePoint`, if code page 437 has one. ASCII maps to
// itself; a few look-alikes (Greek beta for sharp s, micro for mu) share a code.
std::optional<uint8_t> FromUnicode(char32_t codePoint);

// 0, 32 and 255 all show as a blank cell.
constexpr bool IsBlank(uint8_t code) { return code == 0 || code == ' ' || code == 255; }

// The VT100 line-drawing character (the left column of terminfo's acsc) that
// shows the box, shade or symbol glyph of `code`, if there is one. Double
// lines become single ones.
std::optional<char> LineDrawing(uint8_t code);

// A printable ASCII character that stands in for the glyph of `code` where
// the terminal can show nothing better: the base letter of an accented one,
// '+' '-' '|' for box pieces, '#' for shades and blocks.
char AsciiStandIn(uint8_t code);

}  // namespace chvox::cp437
