/*
 * Checks the mapping between code page 437 and Unicode in both directions, then its two fallbacks,
 * plain ASCII and line-drawing letters. Loops over ranges of codes prove the general rules, while
 * short lists of known pairs catch a table that is consistent but wrong.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace chvox {
namespace {

TEST(Cp437, EveryCodeHasItsOwnGlyphAndReadsBack) {
  std::set<char32_t> seen;
  // Code 0 is left out: it shows as a space, as 32 does, so it would repeat that glyph and read
  // back as 32.
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = cp437::ToUnicode(static_cast<uint8_t>(code));
    EXPECT_GE(glyph, U' ') << code;
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << code << " repeats";
    EXPECT_EQ(cp437::FromUnicode(glyph), code) << code;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  };
  // Codes 1, 7, 13, 27 and 127 must give pictures, such as a smiling face for 1, and not the
  // control characters of the same number.
  for (const Case& c :
       {Case{0, U' '}, Case{1, U'\u263A'}, Case{7, U'\u2022'}, Case{13, U'\u266A'}, Case{27, U'\u2190'}, Case{65, U'A'},
        Case{127, U'\u2302'}, Case{128, U'\u00C7'}, Case{155, U'\u00A2'}, Case{176, U'\u2591'}, Case{179, U'\u2502'},
        Case{201, U'\u2554'}, Case{219, U'\u2588'}, Case{225, U'\u00DF'}, Case{254, U'\u25A0'}, Case{255, U'\u00A0'}}) {
    EXPECT_EQ(cp437::ToUnicode(c.code), c.glyph) << int{c.code};
  }
}

TEST(Cp437, ReverseLookup) {
  EXPECT_EQ(cp437::FromUnicode(U'\u00E9'), 130);           // é
  EXPECT_EQ(cp437::FromUnicode(U'\u03B2'), 225);           // beta looks like sharp s
  EXPECT_EQ(cp437::FromUnicode(U' '), 32);                 // not 0
  EXPECT_EQ(cp437::FromUnicode(U'\u20AC'), std::nullopt);  // euro sign
  EXPECT_EQ(cp437::FromUnicode(U'\u00C0'), std::nullopt);  // À
  EXPECT_EQ(cp437::FromUnicode(0x1F600), std::nullopt);
}

TEST(Cp437, StandInsArePrintableAscii) {
  for (int code = 0; code < 256; ++code) {
    const char standIn = cp437::AsciiStandIn(static_cast<uint8_t>(code));
    EXPECT_TRUE(standIn >= 0x20 && standIn < 0x7F) << code;
    // Printable ASCII must stand for itself; 0x7F is a control character there and needs a
    // substitute.
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(standIn, code);
    }
  }
  EXPECT_EQ(cp437::AsciiStandIn(130), 'e');
  EXPECT_EQ(cp437::AsciiStandIn(0), ' ');
  EXPECT_EQ(cp437::AsciiStandIn(27), '<');
  EXPECT_EQ(cp437::AsciiStandIn(196), '-');
  EXPECT_EQ(cp437::AsciiStandIn(179), '|');
  EXPECT_EQ(cp437::AsciiStandIn(201), '+');
  EXPECT_EQ(cp437::AsciiStandIn(177), '#');
}

TEST(Cp437, LineDrawingCoversEveryBoxAndShadeGlyph) {
  // The range stops before the solid blocks, which start at 219. The loop asks just for some
  // answer; the lines below pin the letters, with double lines falling back to single ones.
  for (int code = 176; code <= 218; ++code) EXPECT_TRUE(cp437::LineDrawing(static_cast<uint8_t>(code))) << code;
  EXPECT_EQ(cp437::LineDrawing(201), 'l');  // ╔ as ┌
  EXPECT_EQ(cp437::LineDrawing(205), 'q');  // ═ as ─
  EXPECT_EQ(cp437::LineDrawing(188), 'j');  // ╝ as ┘
  EXPECT_EQ(cp437::LineDrawing(197), 'n');  // ┼
  EXPECT_EQ(cp437::LineDrawing(177), 'a');  // ▒
  EXPECT_EQ(cp437::LineDrawing('A'), std::nullopt);
  EXPECT_EQ(cp437::LineDrawing(130), std::nullopt);
}

}  // namespace
}  // namespace chvox
