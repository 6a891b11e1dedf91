// Texts from a damaged file and floods of input never get control of the
// terminal: control bytes show as their glyphs, and a huge paste is bounded.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

// A window-title sequence ended by an 8-bit string terminator, an 8-bit CSI
// "clear screen" and a colour change: each does something visible if it
// reaches the terminal raw. (7, 8, 10 and 13 are the console's own controls.)
constexpr std::string_view kPayload{
    "\x1b]0;PWNED\x9c|\x9b"
    "2J|\x1b[31m|"};
// The code page 437 glyphs of the payload.
constexpr std::u32string_view kPayloadGlyphs{U"\u2190]0;PWNED\u00A3|\u00A22J|\u2190[31m|"};

Record DamagedRecord(std::string_view text) {
  Record record;
  record.Text(field::kOutputPath, field::kOutputPathCapacity, text)
      .Text(field::kSeparator, field::kMessageCapacity, text)
      .Text(field::kContinueMessage, field::kMessageCapacity, text)
      .Text(field::kMoreMessage, field::kMessageCapacity, text)
      .Text(field::kAnsiCodeChar, 1, "\x1b");
  return record;
}

bool ValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

struct Place {
  int column;
  int row;
};

struct DamageCase {
  const char* name;
  size_t screen;  // index into kScreens
  std::vector<Place> places;
  std::string locale;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedTexts : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedTexts, ShowTheirGlyphsAndNeverReachTheTerminalRaw) {
  const DamageCase& param = GetParam();
  const bool utf8 = param.locale != "C";
  ScratchDirectory dir;
  const Record record = DamagedRecord(kPayload);
  WriteFile(dir / kSettingsFile, record.bytes());
  LaunchOptions options = Options(dir);
  options.locale = param.locale;
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  const size_t mark = session.BytesWritten();
  ASSERT_TRUE(OpenScreen(session, kScreens[param.screen])) << session.screen().All();

  const Screen& screen = session.screen();
  for (const Place& place : param.places) {
    if (utf8) {
      EXPECT_EQ(screen.Text(place.column, place.row, static_cast<int>(kPayloadGlyphs.size())), Utf8(kPayloadGlyphs))
          << "row " << place.row << " reads \"" << screen.Row(place.row) << '"';
    }
    // Every control byte took exactly one cell, whatever its stand-in.
    EXPECT_EQ(screen.Text(place.column + 1, place.row, 8), "]0;PWNED") << screen.Row(place.row);
    EXPECT_EQ(screen.Text(place.column + 10, place.row, 1), "|") << screen.Row(place.row);
    EXPECT_EQ(screen.Text(place.column + 12, place.row, 3), "2J|") << screen.Row(place.row);
    EXPECT_EQ(screen.Text(place.column + 16, place.row, 5), "[31m|") << screen.Row(place.row);
  }
  const std::string_view drawn = std::string_view(session.Output()).substr(mark);
  EXPECT_EQ(drawn.find("\x1b]"), std::string_view::npos) << "an operating-system command";
  if (utf8) {
    EXPECT_TRUE(ValidUtf8(drawn)) << "a raw 8-bit byte";
  } else {
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; }))
        << "an 8-bit byte in a 7-bit locale";
  }
  EXPECT_EQ(screen.Title(), "");
  EXPECT_EQ(screen.Bells(), 0);

  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), record.bytes())) << "the texts did not survive";
  EXPECT_EQ(session.screen().Title(), "");
}

// Where each screen shows the damaged texts: values, prompts that quote the
// messages, and the preview's message rows.
const std::vector<Place> kGeneralPlaces{{34, 9}, {1, 13}};
const std::vector<Place> kStringPlaces{{1, 4}, {1, 7}, {1, 10}};
const std::vector<Place> kTextColorPlaces{{16, 8}, {16, 9}, {1, 17}, {1, 18}};
const std::vector<Place> kBackColorPlaces{{27, 8}, {27, 9}, {1, 17}, {1, 18}};

INSTANTIATE_TEST_SUITE_P(E2e, DamagedTexts,
                         ::testing::Values(DamageCase{"GeneralOptions", 0, kGeneralPlaces, "C.UTF-8"},
                                           DamageCase{"StringSettings", 1, kStringPlaces, "C.UTF-8"},
                                           DamageCase{"TextColors", 2, kTextColorPlaces, "C.UTF-8"},
                                           DamageCase{"BackColors", 3, kBackColorPlaces, "C.UTF-8"},
                                           DamageCase{"StringSettingsCLocale", 1, kStringPlaces, "C"},
                                           DamageCase{"TextColorsCLocale", 2, kTextColorPlaces, "C"}),
                         ByName{});

// Every code below 32 but the console's controls (7 bell, 8 backspace, 10 line
// feed, 13 carriage return), 127 and 128 to 159 show their code page 437 glyphs.
TEST(ControlCodes, EveryOneShowsItsGlyph) {
  std::string text;
  for (int c = 1; c < 32; ++c) {
    if (c != 7 && c != 8 && c != 10 && c != 13) text += static_cast<char>(c);
  }
  text += '\x7f';
  for (int c = 128; c < 160; ++c) text += static_cast<char>(c);
  const std::u32string glyphs =
      U"\u263A\u263B\u2665\u2666\u2663\u2660\u25CB\u2642\u2640\u266B\u263C"
      U"\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
      U"\u2302"
      U"\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5"
      U"\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00A2\u00A3\u00A5\u20A7\u0192";
  ASSERT_EQ(glyphs.size(), text.size());
  ScratchDirectory dir;
  WriteFile(dir / kSettingsFile, Record().Text(field::kSeparator, field::kMessageCapacity, text).bytes());
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[1]));
  // The active field: white text, then light blue shading.
  EXPECT_TRUE(Shows(session.screen(), 1, 4, glyphs, 15, 0));
  EXPECT_TRUE(Shows(session.screen(), static_cast<int>(glyphs.size()) + 1, 4,
                    std::u32string(79 - glyphs.size(), U'\u2593'), 9, 0));
  EXPECT_EQ(session.screen().Title(), "");
  EXPECT_EQ(session.screen().Bells(), 0);
}

// A paste far larger than any field is consumed within a bound, the field
// fills exactly to its limit, and the program still answers its keys.
TEST(HugePaste, IntoAFieldNeitherHangsNorGrowsPastTheLimit) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[1]));
  ASSERT_TRUE(session.WaitForText(1, 4, "/***/"));
  session.Paste(std::u32string(100'000, U'x'), 20s);
  // Down ends the edit, drawing the field inactive with its value. A Down that
  // arrives while the type-ahead is still full of the paste is dropped, so
  // press it again until it takes (a second one only moves on to item 3).
  bool left = false;
  for (int tries = 0; tries < 3 && !left; ++tries) {
    session.PressKey(VTERM_KEY_DOWN);
    left = session.WaitUntil([](const Screen& s) { return s.At(1, 4).fg == 9; }, 2s);
  }
  ASSERT_TRUE(left) << session.screen().All();
  const std::string value = session.screen().Row(4).substr(0, session.screen().Row(4).find("\u2593"));
  EXPECT_EQ(value.size(), 79U) << "the paste fills the field to its limit, and no further";
  EXPECT_TRUE(value.starts_with("/***/")) << value;
  EXPECT_EQ(value.find_first_not_of('x', 5), std::string::npos) << value;
  EXPECT_EQ(session.screen().Row(5), "") << "the field grew onto the next row";
  std::printf("a paste of 100000 characters kept %zu of them\n", value.size() - 5);
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile),
                        Record().Text(field::kSeparator, field::kMessageCapacity, value).bytes()));
}

// A paste that fits the field is kept whole: type-ahead past the keyboard
// buffer waits for the program instead of being dropped.
TEST(Paste, ThatFitsTheFieldIsKeptWhole) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[1]));
  ASSERT_TRUE(session.WaitForText(1, 4, "/***/"));
  std::u32string pasted;
  for (int i = 0; i < 70; ++i) pasted.push_back(static_cast<char32_t>(U'a' + i % 26));
  session.Paste(pasted, 5s);
  const std::string expected = "/***/" + std::string(pasted.begin(), pasted.end());
  ASSERT_TRUE(session.WaitForText(1, 4, expected)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile),
                        Record().Text(field::kSeparator, field::kMessageCapacity, expected).bytes()));
}

}  // namespace
}  // namespace chvox::e2e
