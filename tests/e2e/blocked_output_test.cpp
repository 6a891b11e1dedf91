// A break while the terminal takes no output (Scroll Lock, tcflow, a reader
// that stopped reading): the program is in the middle of a frame it cannot
// write, and still ends at once as Ctrl-Break does, with the terminal's modes
// back. Standard output's descriptor, which the shell shares, never becomes
// non-blocking.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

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

// Types `key` with the output stopped, and waits until the program tried to
// write the frame it brings and found the output stopped.
::testing::AssertionResult FrameWaits(Session& session, std::u32string_view key) {
  const uint64_t writes = IoCountsOf(session.Pid()).writeCalls;
  session.Type(key);
  if (!WaitFor(session, [&] { return IoCountsOf(session.Pid()).writeCalls > writes; })) {
    return ::testing::AssertionFailure() << "the program never wrote the frame";
  }
  if (!MenuShown(session.screen())) {
    return ::testing::AssertionFailure() << "the output was not stopped:\n" << session.screen().All();
  }
  return ::testing::AssertionSuccess();
}

class BlockedOutput : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BlockedOutput, BreakEndsTheRunWhileTheFrameWaits) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  for (int fd : {0, 1, 2}) {
    const int flags = DescriptorFlags(session.Pid(), fd);
    ASSERT_GE(flags, 0);
    EXPECT_EQ(flags & O_NONBLOCK, 0) << "descriptor " << fd << " is non-blocking";
  }
  session.SetOutputFlow(false);
  // The string screen's frame.
  ASSERT_TRUE(FrameWaits(session, U"2"));

  session.Signal(GetParam().number);
  EXPECT_TRUE(ExitsWith(session, 255));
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

// Whether the process catches `signal`: its bit in /proc/PID/status's SigCgt.
// A write counted before then may be a sanitizer's own, not the set-up's.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return ((mask >> (signal - 1)) & 1U) != 0;
  }
  return false;
}

// The output stopped before the program took the terminal: the break ends
// the run as well, from the set-up's first string on.
TEST(BlockedOutput, BreakWhileTheSetUpWaits) {
  ScratchDirectory dir;
  WriteFile(dir / kSettingsFile, Record().bytes());
  // The program starts once the output is stopped: a line on this pipe says so.
  const std::filesystem::path go = dir / "go";
  ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
  LaunchOptions options = Options(dir);
  options.program = "/bin/sh";
  options.arguments = {"-c", "read line <go; exec " CHVOX_BINARY};
  Session session(options);
  session.SetOutputFlow(false);
  const uint64_t writes = IoCountsOf(session.Pid()).writeCalls;
  // Without a reader yet, a writer's open without waiting fails (ENXIO).
  int writer = -1;
  ASSERT_TRUE(WaitFor(session, [&] { return (writer = open(go.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }))
      << "the shell never read the pipe";
  ASSERT_EQ(write(writer, "\n", 1), 1);
  close(writer);
  // Its first write is the set-up's.
  ASSERT_TRUE(WaitFor(session, [&] {
    return Catches(session.Pid(), SIGTERM) && IoCountsOf(session.Pid()).writeCalls > writes;
  })) << "the program never wrote the set-up";
  ASSERT_TRUE(session.Running());
  ASSERT_EQ(session.BytesWritten(), 0U) << "the output was not stopped in time";
  session.Signal(SIGTERM);
  EXPECT_TRUE(ExitsWith(session, 255));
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
  ASSERT_TRUE(FrameWaits(session, U"2"));
  session.SetOutputFlow(true);
  ASSERT_TRUE(session.WaitForText(1, 1, kScreens[1].title)) << session.screen().All();
  EXPECT_TRUE(session.WaitForText(1, 4, "/***/"));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session));
  EXPECT_TRUE(ShowsMenu(session.screen()));
}

}  // namespace
}  // namespace chvox::e2e
