// The first run on a real terminal: the menu as drawn, the save on Escape, the
// farewell, and terminals of other sizes.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

TEST(FirstRun, ShowsTheMenuOnTheAlternateScreen) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  EXPECT_TRUE(ShowsMenu(session.screen()));
  EXPECT_TRUE(session.screen().AltScreen());
  EXPECT_EQ(session.screen().CursorColumn(), 1);
  EXPECT_EQ(session.screen().CursorRow(), 11);
  // The file exists as soon as the menu shows: it was created and read back.
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

TEST(FirstRun, EscapeSavesTheDefaultsAndSaysGoodbyeOnTheNormalScreen) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
  const Screen& screen = session.screen();
  EXPECT_EQ(screen.All(), " Bye for now...\n");
  EXPECT_TRUE(Shows(screen, 1, 1, U" Bye for now... ", 13, screen.At(1, 1).bg));
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_EQ(session.StandardError(), "");
}

TEST(FirstRun, EveryOtherKeyLeavesTheMenuAlone) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  session.Type(U"x5 0\t");
  session.PressKey(VTERM_KEY_ENTER);
  session.PressKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
  session.PressKey(VTERM_KEY_UP, VTERM_MOD_CTRL);
  // Alt-Q's scan code (16) means nothing either. Had any key opened a screen,
  // Escape would only leave that screen.
  session.Type(U"q", VTERM_MOD_ALT);
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

// An existing file keeps its values; a longer one is cut back to the record.
TEST(ExistingFile, IsReadAndWrittenBackAsOneRecord) {
  ScratchDirectory dir;
  Record record;
  record.Word(field::kFgText, 3).Text(field::kSeparator, field::kMessageCapacity, "==");
  Bytes longer = record.bytes();
  longer.insert(longer.end(), 100, 0xEE);
  WriteFile(dir / kSettingsFile, longer);
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  EXPECT_EQ(session.screen().Bells(), 0);
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), record.bytes()));
}

TEST(ExistingFile, ShortFileBeepsAndSavesTheRecoveryDefaults) {
  ScratchDirectory dir;
  WriteFile(dir / kSettingsFile, Bytes(100, 0x41));
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  EXPECT_EQ(session.screen().Bells(), 1);
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Bytes(100, 0x41))) << "rewritten at start";
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record::RecoveryDefaults().bytes()));
}

struct SizeCase {
  const char* name;
  int rows;
  int columns;
  bool fits;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class TerminalSize : public ::testing::TestWithParam<SizeCase> {};

bool ShowsSomethingElse(const Screen& screen) { return !MenuShown(screen) && !screen.All().empty(); }

// 80 x 24 is enough (row 25 stays blank in practice); anything smaller gets a
// notice instead of a broken picture, and the menu comes back when enlarged.
TEST_P(TerminalSize, FitsOrShowsANoticeUntilEnlarged) {
  const SizeCase& size = GetParam();
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.rows = size.rows;
  options.columns = size.columns;
  Session session(options);
  if (size.fits) {
    ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
    EXPECT_TRUE(ShowsMenu(session.screen(), std::min(size.rows, 25)));
  } else {
    ASSERT_TRUE(session.WaitUntil(ShowsSomethingElse)) << session.screen().All();
    EXPECT_FALSE(session.screen().Row(1).starts_with(" Configuration program for")) << session.screen().All();
    session.Resize(25, 80);
    ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
    EXPECT_TRUE(ShowsMenu(session.screen()));
    // Shrinking again brings the notice back; growing, the menu.
    session.Resize(size.rows, size.columns);
    ASSERT_TRUE(session.WaitUntil(ShowsSomethingElse)) << session.screen().All();
    session.Resize(30, 100);
    ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
    EXPECT_TRUE(ShowsMenu(session.screen()));
  }
  // No resize reached the program as a key: the menu still takes Escape.
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
  EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(E2e, TerminalSize,
                         ::testing::Values(SizeCase{"OneRowShort", 24, 80, true}, SizeCase{"Larger", 40, 132, true},
                                           SizeCase{"OneColumnNarrow", 25, 79, false},
                                           SizeCase{"TwoRowsShort", 23, 80, false}, SizeCase{"Tiny", 10, 30, false}),
                         ByName{});

// Inside a screen, a shrink and an enlargement bring back that screen as it
// was, edits and all, and reach the screen as no key.
TEST(Resize, InsideAScreenKeepsItAndItsEdits) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[2]));
  session.PressKey(VTERM_KEY_RIGHT);
  const auto edited = [](const Screen& s) { return s.Row(1) == " Textcolor config..." && s.At(4, 15).fg == 14; };
  ASSERT_TRUE(session.WaitUntil(edited)) << session.screen().All();
  session.Resize(20, 60);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return !s.All().empty() && s.Row(1) != " Textcolor config..."; }))
      << session.screen().All();
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitUntil(edited)) << session.screen().All();
  EXPECT_TRUE(Shows(session.screen(), 1, 3, U"Color for the bulletin text", 15, 1));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  EXPECT_TRUE(ShowsMenu(session.screen()));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().Word(field::kFgText, 14).bytes()));
}

}  // namespace
}  // namespace chvox::e2e
