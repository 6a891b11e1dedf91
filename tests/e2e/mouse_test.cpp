// The mouse on a terminal that reports it: a click on a menu line opens its
// screen, on an item or a field moves there, the wheel moves as Up and Down;
// the modes are off again when the program ends. A terminal not known to
// report the mouse is never asked.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

constexpr int kWheelUp = 4;
constexpr int kWheelDown = 5;

bool MouseAsked(const Screen& screen) { return screen.MouseMode() == VTERM_PROP_MOUSE_CLICK; }

// The colour item on `row` is the highlighted one (white on blue).
bool Highlighted(const Screen& screen, int row) { return screen.At(1, row).bg == 1; }

TEST(Mouse, AClickOpensAScreenMovesToAnItemOrAFieldAndTheWheelMoves) {
  ScratchDirectory dir;
  Session session(Options(dir));
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(session.WaitUntil(MouseAsked)) << "presses asked for";
  EXPECT_EQ(PrivateMode(session.Output(), 1006), 'h') << "in the SGR form";

  // "  3) Textcolor config"; then the lines' item, two rows down the wheel
  // and one up: the boxes' item, whose colour Right raises from 9 to 10.
  session.Click(12, 7);
  ASSERT_TRUE(session.WaitForText(1, 1, " Textcolor config...")) << screen.All();
  session.Click(40, 6);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return Highlighted(s, 6); })) << screen.All();
  EXPECT_TRUE(Shows(screen, 1, 3, U"Color for the bulletin text", 7, 0));
  EXPECT_TRUE(Shows(screen, 1, 6, U"Color for the lines", 15, 1));
  session.Click(10, 15, kWheelDown);
  session.Click(10, 15, kWheelDown);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return Highlighted(s, 8); })) << screen.All();
  session.Click(10, 15, kWheelUp);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return Highlighted(s, 7) && !Highlighted(s, 8); }))
      << screen.All();
  session.PressKey(VTERM_KEY_RIGHT);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 11).fg == 10; })) << screen.All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();

  // "  1) General options config"; then the path field, typed into at once,
  // and the second answer.
  session.Click(3, 5);
  ASSERT_TRUE(session.WaitForText(1, 1, " General options config... ")) << screen.All();
  session.Click(70, 13);
  session.Type(U"X");
  ASSERT_TRUE(session.WaitForText(1, 13, "C:\\SBBS\\TEXT\\X")) << screen.All();
  session.Click(62, 4);
  session.Type(U"y");
  ASSERT_TRUE(session.WaitForText(61, 4, "Yes")) << screen.All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  // The Escape line is no number.
  session.Click(8, 10);
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile),
                        Record()
                            .Word(field::kFgBox, 10)
                            .Text(field::kOutputPath, field::kOutputPathCapacity, "C:\\SBBS\\TEXT\\X")
                            .Byte(field::kDisableStopKey, 1)
                            .bytes()));
}

// The mouse mode goes on with the program's screen only where the terminal
// is known to report it in the SGR form; elsewhere no mode is sent at all.
TEST(Mouse, ATerminalNotKnownToReportItGetsNoMode) {
  for (const char* term : {"screen-256color", "rxvt-unicode-256color", "linux", "chvox-no-such-terminal"}) {
    ScratchDirectory dir;
    LaunchOptions options = Options(dir);
    options.term = term;
    Session session(options);
    ASSERT_TRUE(WaitForMenu(session)) << term << ":\n" << session.screen().All();
    session.PressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ExitsWith(session, 0)) << term;
    for (const int mode : {1000, 1006}) EXPECT_EQ(PrivateMode(session.Output(), mode), '\0') << term << ", " << mode;
    EXPECT_EQ(session.screen().MouseMode(), VTERM_PROP_MOUSE_NONE) << term;
  }
}

}  // namespace
}  // namespace chvox::e2e
