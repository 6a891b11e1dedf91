// A key's escape sequence may reach the program in pieces: the terminal waits
// briefly for the rest before it takes an Escape byte as the key Escape.
#include <gtest/gtest.h>

#include <thread>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

bool Highlighted(const Screen& screen, int row) { return screen.At(1, row).bg == 1; }

TEST(EscapeWait, JoinsASplitSequenceAndThenTakesALoneEscape) {
  ScratchDirectory dir;
  Session session(Options(dir));
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << screen.All();
  ASSERT_TRUE(Highlighted(screen, 3)) << screen.All();

  // Down, as ESC [ and a B that follows 20 ms later: Escape would leave the
  // screen, Alt-[ and B would do nothing.
  session.SendBytes("\x1b[");
  std::this_thread::sleep_for(20ms);
  session.SendBytes("B");
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return Highlighted(s, 4); })) << screen.All();
  EXPECT_FALSE(Highlighted(screen, 3));
  EXPECT_EQ(screen.Row(1), " Textcolor config...");

  // With nothing after it, Escape acts once the wait is over.
  session.SendBytes("\x1b");
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  session.SendBytes("\x1b");
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

}  // namespace
}  // namespace chvox::e2e
