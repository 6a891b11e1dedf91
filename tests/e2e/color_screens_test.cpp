// The colour screens on a real terminal: edits show in the preview at once and
// reach the file at their offsets.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

constexpr std::u32string_view kBulletinText = U"Bulletin text: Hope you enjoy this utility from KLV";
constexpr std::u32string_view kHeading = U" Chronivox Color-setup !!! ";

struct Day {
  int day, month, year;
  bool operator==(const Day&) const = default;
};

Day Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Day{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// The preview's date: from column 67 of row 12 up to the line after it.
std::u32string ShownDate(const Screen& screen) {
  std::u32string text;
  for (int column = 67; column <= 80 && screen.At(column, 12).glyph != U'\u2500'; ++column) {
    text += screen.At(column, 12).glyph;
  }
  return text;
}

// The date reads as digits day first (the unit tests pin its exact format),
// in the date's colours, and names the day before the screen opened or the
// day after it was drawn, which differ when midnight passed in between.
::testing::AssertionResult ShowsADate(const Screen& screen, Day before, Day after, int fg, int bg) {
  const std::u32string date = ShownDate(screen);
  const std::regex pattern("(?: 0[1-9]|[1-3][0-9])/(?:0[1-9]|1[0-2])/[0-9]{4}");
  const std::string text = Utf8(date);
  if (!std::regex_match(text, pattern))
    return ::testing::AssertionFailure() << "row 12 reads \"" << screen.Row(12) << '"';
  const size_t slash = text.find('/');
  const Day day{std::stoi(text.substr(0, slash)), std::stoi(text.substr(slash + 1, 2)),
                std::stoi(text.substr(slash + 4))};
  if (day != before && day != after)
    return ::testing::AssertionFailure() << text << " is neither day the screen was open";
  return Shows(screen, 67, 12, date, fg, bg);
}

TEST(ColorScreens, EditedColoursShowInThePreviewAndReachTheFile) {
  ScratchDirectory dir;
  Session session(Options(dir));
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session));
  const Day opening = Today();
  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << screen.All();
  EXPECT_TRUE(Shows(screen, 1, 3, U"Color for the bulletin text", 15, 1));
  EXPECT_TRUE(Shows(screen, 1, 4, U"Color for the bulletin headings", 7, 0));
  EXPECT_TRUE(Shows(screen, 4, 15, kBulletinText, 13, 0));
  EXPECT_TRUE(Shows(screen, 4, 11, U"\u250C" + std::u32string(27, U'\u2500') + U"\u2510", 9, 0));
  EXPECT_TRUE(ShowsADate(screen, opening, Today(), 7, 0));
  EXPECT_TRUE(Shows(screen, 67 + static_cast<int>(ShownDate(screen).size()), 12, U"\u2500\u2500", 9, 0));

  // Right raises the bulletin text's colour from 13 to 14.
  session.PressKey(VTERM_KEY_RIGHT);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 14; })) << screen.All();
  EXPECT_TRUE(Shows(screen, 4, 15, kBulletinText, 14, 0));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();

  // On the background screen, Down then Right gives the headings a blue background.
  ASSERT_TRUE(OpenScreen(session, kScreens[3])) << screen.All();
  EXPECT_TRUE(Shows(screen, 4, 15, kBulletinText, 14, 0)) << "the text colour edited before";
  session.PressKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(1, 4).bg == 1; })) << screen.All();
  EXPECT_TRUE(Shows(screen, 1, 3, U"Background-color for the bulletin text", 7, 0));
  EXPECT_TRUE(Shows(screen, 1, 4, U"Background-color for the bulletin headings", 15, 1));
  session.PressKey(VTERM_KEY_RIGHT);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(5, 12).bg == 1; })) << screen.All();
  EXPECT_TRUE(Shows(screen, 5, 12, kHeading, 15, 1));
  EXPECT_TRUE(Shows(screen, 4, 12, U"\u2524", 9, 0));
  EXPECT_TRUE(Shows(screen, 32, 12, U"\u251C", 9, 0));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(
      SameBytes(ReadFile(dir / kSettingsFile), Record().Word(field::kFgText, 14).Word(field::kBgHeading, 1).bytes()));
}

// Only the low 8 bits of a colour reach the terminal: 16 and more blink, a
// background keeps its low three bits.
TEST(ColorScreens, OutOfRangeColoursBlinkOrFoldAndRightWrapsThemToZero) {
  ScratchDirectory dir;
  Record record;
  record
      .Word(field::kFgText, 28)      // 12, blinking
      .Word(field::kFgHeading, 256)  // black, not blinking
      .Word(field::kFgDate, 0xFFFF)  // -1: white, blinking
      .Word(field::kBgBox, 9);       // blue
  WriteFile(dir / kSettingsFile, record.bytes());
  Session session(Options(dir));
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << screen.All();
  EXPECT_EQ(screen.At(4, 15), (ScreenCell{U'B', 12, 0, true}));
  EXPECT_EQ(screen.At(6, 12), (ScreenCell{U'C', 0, 0, false}));
  // The day's second digit.
  const ScreenCell digit = screen.At(68, 12);
  EXPECT_TRUE(digit.glyph >= U'0' && digit.glyph <= U'9') << screen.Row(12);
  EXPECT_EQ(digit, (ScreenCell{digit.glyph, 15, 0, true}));
  EXPECT_EQ(screen.At(4, 11), (ScreenCell{U'\u250C', 9, 1, false}));

  session.PressKey(VTERM_KEY_RIGHT);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return !s.At(4, 15).blink; })) << screen.All();
  EXPECT_TRUE(Shows(screen, 4, 15, kBulletinText, 0, 0));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), record.Word(field::kFgText, 0).bytes()));
}

}  // namespace
}  // namespace chvox::e2e
