/*
 * Translates a one-byte cell code to its Unicode glyph and back, to a line-drawing letter, or to a
 * plain ASCII character. All of it rests on constant tables. Those indexed by code leave out
 * printable ASCII, which stands for itself, while the reverse and line-drawing lookups search from
 * the front and give nothing when no entry matches.
 */
#include "text/cp437.h"

#include <array>
#include <string_view>

namespace chvox::cp437 {
namespace {

// Indexed by the code itself, 0 to 31, so the order is the data: entry 27 is U+2190, the left
// arrow.
constexpr std::array<char32_t, 32> kControlGlyphs{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Codes 127 to 255.
constexpr std::array<char32_t, 129> kHighGlyphs{
    U'\u2302', U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7', U'\u00EA',
    U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5', U'\u00C9', U'\u00E6', U'\u00C6',
    U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9', U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3',
    U'\u00A5', U'\u20A7', U'\u0192', U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA',
    U'\u00BA', U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB', U'\u2591',
    U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556', U'\u2555', U'\u2563', U'\u2551',
    U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510', U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500',
    U'\u253C', U'\u255E', U'\u255F', U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C',
    U'\u2567', U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A',
    U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580', U'\u03B1', U'\u00DF', U'\u0393',
    U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4', U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E',
    U'\u03C6', U'\u03B5', U'\u2229', U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7',
    U'\u2248', U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// A one-way mapping: FromUnicode reads it, ToUnicode does not, so U+03BC becomes 230, which turns
// back into U+00B5.
struct Alias {
  char32_t codePoint;
  uint8_t code;
};

// Characters a keyboard may send for a glyph that looks the same.
constexpr std::array kAliases{
    Alias{U'\u03B2', 225},  // Greek beta for sharp s
    Alias{U'\u03BC', 230},  // Greek mu for micro
    Alias{U'\u2126', 234},  // ohm for omega
    Alias{U'\u2211', 228},  // n-ary sum for sigma
    Alias{U'\u2205', 237},  // empty set for phi
    Alias{U'\u2208', 238},  // element of for epsilon
};

// Indexed by code - 128 for 128..255; codes 0..31 and 127 in kControlStandIns.
constexpr std::string_view kControlStandIns = " oov****#o#oodd*><|!PS-|^v><L-^v";
// Sixteen codes to a row: code 225 has index 97, the second character of the seventh row, 'B'.
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><||/~o..vn2# ";

struct LineDrawingEntry {
  uint8_t code;
  char acs;
};

// Searched from the front, so a code should appear once. Codes left out, such as the half block
// 220, have no line-drawing letter and give nothing.
constexpr std::array kLineDrawing{
    // Shades and the full block.
    LineDrawingEntry{176, 'a'},
    LineDrawingEntry{177, 'a'},
    LineDrawingEntry{178, 'a'},
    LineDrawingEntry{219, '0'},
    // Box pieces, single and double.
    LineDrawingEntry{179, 'x'},
    LineDrawingEntry{180, 'u'},
    LineDrawingEntry{181, 'u'},
    LineDrawingEntry{182, 'u'},
    LineDrawingEntry{183, 'k'},
    LineDrawingEntry{184, 'k'},
    LineDrawingEntry{185, 'u'},
    LineDrawingEntry{186, 'x'},
    LineDrawingEntry{187, 'k'},
    LineDrawingEntry{188, 'j'},
    LineDrawingEntry{189, 'j'},
    LineDrawingEntry{190, 'j'},
    LineDrawingEntry{191, 'k'},
    LineDrawingEntry{192, 'm'},
    LineDrawingEntry{193, 'v'},
    LineDrawingEntry{194, 'w'},
    LineDrawingEntry{195, 't'},
    LineDrawingEntry{196, 'q'},
    LineDrawingEntry{197, 'n'},
    LineDrawingEntry{198, 't'},
    LineDrawingEntry{199, 't'},
    LineDrawingEntry{200, 'm'},
    LineDrawingEntry{201, 'l'},
    LineDrawingEntry{202, 'v'},
    LineDrawingEntry{203, 'w'},
    LineDrawingEntry{204, 't'},
    LineDrawingEntry{205, 'q'},
    LineDrawingEntry{206, 'n'},
    LineDrawingEntry{207, 'v'},
    LineDrawingEntry{208, 'v'},
    LineDrawingEntry{209, 'w'},
    LineDrawingEntry{210, 'w'},
    LineDrawingEntry{211, 'm'},
    LineDrawingEntry{212, 'm'},
    LineDrawingEntry{213, 'l'},
    LineDrawingEntry{214, 'l'},
    LineDrawingEntry{215, 'n'},
    LineDrawingEntry{216, 'n'},
    LineDrawingEntry{217, 'j'},
    LineDrawingEntry{218, 'l'},
    // Symbols the line-drawing set also has.
    LineDrawingEntry{4, '`'},
    LineDrawingEntry{24, '-'},
    LineDrawingEntry{25, '.'},
    LineDrawingEntry{26, '+'},
    LineDrawingEntry{27, ','},
    LineDrawingEntry{156, '}'},
    LineDrawingEntry{227, '{'},
    LineDrawingEntry{241, 'g'},
    LineDrawingEntry{242, 'z'},
    LineDrawingEntry{243, 'y'},
    LineDrawingEntry{248, 'f'},
    LineDrawingEntry{250, '~'},
};

static_assert(kControlStandIns.size() == 32);
static_assert(kHighStandIns.size() == 128);

}  // namespace

// Every uint8_t value has a glyph: 127 takes the first of the high glyphs and 255 the last, index
// 128.
char32_t ToUnicode(uint8_t code) {
  if (code < 32) return kControlGlyphs[code];
  if (code < 127) return code;
  return kHighGlyphs[code - 127];
}

std::optional<uint8_t> FromUnicode(char32_t codePoint) {
  // Printable ASCII is answered without a search. 127 is left out, as the glyph of that code is
  // U+2302; the code point U+007F itself finds no match.
  if (codePoint >= 32 && codePoint < 127) return static_cast<uint8_t>(codePoint);
  // Starts at 1 because the glyph of code 0 is a space, already answered as 32. Code 0 therefore
  // does not survive a round trip.
  for (size_t i = 1; i < kControlGlyphs.size(); ++i) {
    if (kControlGlyphs[i] == codePoint) return static_cast<uint8_t>(i);
  }
  for (size_t i = 0; i < kHighGlyphs.size(); ++i) {
    // The table begins at code 127: U+00E9 at index 3 gives 130.
    if (kHighGlyphs[i] == codePoint) return static_cast<uint8_t>(127 + i);
  }
  for (const Alias& alias : kAliases) {
    if (alias.codePoint == codePoint) return alias.code;
  }
  return std::nullopt;
}

std::optional<char> LineDrawing(uint8_t code) {
  for (const LineDrawingEntry& entry : kLineDrawing) {
    if (entry.code == code) return entry.acs;
  }
  return std::nullopt;
}

char AsciiStandIn(uint8_t code) {
  if (code < 32) return kControlStandIns[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  return kHighStandIns[code - 128];
}

}  // namespace chvox::cp437
