// The colour screens on a real terminal: edits show in the preview at once and
// reach the file at their offsets.
#include <gtest/gtest.h>

#include <ctime>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

constexpr std::u32string_view kBulletinText = U"Bulletin text: Hope you enjoy this utility from KLV";
constexpr std::u32string_view kHeading = U" Chronivox Color-setup !!! ";

// Today as the preview writes it, day first.
std::u32string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto twoDigits = [](int n) { return std::to_string(n / 10) + std::to_string(n % 10); };
  const std::string day = local.tm_mday < 10 ? " 0" + std::to_string(local.tm_mday) : twoDigits(local.tm_mday);
  const std::string text = day + "/" + twoDigits(local.tm_mon + 1) + "/" + std::to_string(local.tm_year + 1900);
  return std::u32string(text.begin(), text.end());
}

TEST(ColorScreens, EditedColoursShowInThePreviewAndReachTheFile) {
  ScratchDirectory dir;
  Session session(Options(dir));
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << screen.All();
  EXPECT_TRUE(Shows(screen, 1, 3, U"Color for the bulletin text", 15, 1));
  EXPECT_TRUE(Shows(screen, 1, 4, U"Color for the bulletin headings", 7, 0));
  EXPECT_TRUE(Shows(screen, 4, 15, kBulletinText, 13, 0));
  EXPECT_TRUE(Shows(screen, 4, 11, U"\u250C" + std::u32string(27, U'\u2500') + U"\u2510", 9, 0));
  EXPECT_TRUE(Shows(screen, 67, 12, TodayText(), 7, 0));
  EXPECT_TRUE(Shows(screen, 67 + static_cast<int>(TodayText().size()), 12, U"\u2500\u2500", 9, 0));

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
  EXPECT_EQ(screen.At(68, 12), (ScreenCell{TodayText()[1], 15, 0, true}));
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
