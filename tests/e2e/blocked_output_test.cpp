// A break while the terminal takes no output (Scroll Lock, tcflow, a reader
// that stopped reading): the program is in the middle of a frame it cannot
// write, and still ends at once as Ctrl-Break does, with the terminal's modes
// back. Standard output's descriptor, which the shell shares, never becomes
// non-blocking.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct BreakCase {
  const char* name;
  int number;
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

// The status flags of the program's descriptor `fd`, from /proc.
int DescriptorFlags(pid_t pid, int fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string line;
  while (std::getline(info, line)) {
    if (line.starts_with("flags:")) return static_cast<int>(std::stol(line.substr(6), nullptr, 8));
  }
  return -1;
}

class BlockedOutput : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BlockedOutput, BreakEndsTheRunWithinASecond) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  for (int fd : {0, 1, 2}) {
    const int flags = DescriptorFlags(session.Pid(), fd);
    ASSERT_GE(flags, 0);
    EXPECT_EQ(flags & O_NONBLOCK, 0) << "descriptor " << fd << " is non-blocking";
  }
  session.SetOutputFlow(false);
  // The string screen's frame now waits for the output.
  session.Type(U"2");
  session.WaitUntil([](const Screen&) { return false; }, 300ms);
  ASSERT_TRUE(MenuShown(session.screen())) << "the output was not stopped:\n" << session.screen().All();

  const Clock::time_point sent = Clock::now();
  session.Signal(GetParam().number);
  EXPECT_TRUE(ExitsWith(session, 255, 1s));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  EXPECT_LT(took, 1s) << took.count() << " ms";
  RecordProperty("milliseconds_to_exit", static_cast<int>(took.count()));
  const termios modes = session.Modes();
  EXPECT_NE(modes.c_lflag & ICANON, 0U);
  EXPECT_NE(modes.c_lflag & ECHO, 0U);
  EXPECT_NE(modes.c_lflag & ISIG, 0U);
  session.SetOutputFlow(true);
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

INSTANTIATE_TEST_SUITE_P(E2e, BlockedOutput,
                         ::testing::Values(BreakCase{"Int", SIGINT}, BreakCase{"Term", SIGTERM},
                                           BreakCase{"Hup", SIGHUP}),
                         ByName{});

// The output stopped before the program took the terminal: the break ends
// the run as well, from the set-up's first string on.
TEST(BlockedOutput, BreakWhileTheSetUpWaits) {
  ScratchDirectory dir;
  WriteFile(dir / kSettingsFile, Record().bytes());
  LaunchOptions options = Options(dir);
  options.program = "/bin/sh";
  options.arguments = {"-c", "sleep 0.5; exec " CHVOX_BINARY};
  Session session(options);
  session.SetOutputFlow(false);
  session.WaitUntil([](const Screen&) { return false; }, 1s);
  ASSERT_TRUE(session.Running());
  ASSERT_EQ(session.BytesWritten(), 0U) << "the output was not stopped in time";
  session.Signal(SIGTERM);
  EXPECT_TRUE(ExitsWith(session, 255, 1500ms));
  const termios modes = session.Modes();
  EXPECT_NE(modes.c_lflag & ICANON, 0U);
  EXPECT_NE(modes.c_lflag & ECHO, 0U);
  session.SetOutputFlow(true);
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

// Output stopped for a while and started again: nothing lost, the program
// goes on where it was.
TEST(BlockedOutput, StartedAgainTheFrameArrivesWhole) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.SetOutputFlow(false);
  session.Type(U"2");
  session.WaitUntil([](const Screen&) { return false; }, 300ms);
  ASSERT_TRUE(MenuShown(session.screen()));
  session.SetOutputFlow(true);
  ASSERT_TRUE(session.WaitForText(1, 1, kScreens[1].title)) << session.screen().All();
  EXPECT_TRUE(session.WaitForText(1, 4, "/***/"));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session));
  EXPECT_TRUE(ShowsMenu(session.screen()));
}

}  // namespace
}  // namespace chvox::e2e
