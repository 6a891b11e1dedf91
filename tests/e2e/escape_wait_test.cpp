// A key's escape sequence may reach the program in pieces: the terminal waits
// briefly for the rest before it takes an Escape byte as the key Escape.
#include <gtest/gtest.h>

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

  // Down, as ESC [ and a B that follows once the program has read the ESC [
  // on its own: Escape would leave the screen, Alt-[ and B would do nothing.
  const uint64_t read = IoCountsOf(session.Pid()).bytesRead;
  session.SendBytes("\x1b[");
  ASSERT_TRUE(WaitFor(session, [&] { return IoCountsOf(session.Pid()).bytesRead >= read + 2; }))
      << "the program never read ESC [";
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
