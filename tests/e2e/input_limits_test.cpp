// An escape sequence that never ends, as a hostile peer or a broken paste
// sends it: the program reads it in constant memory and time linear in its
// length, none of it reaches a field, and the next key acts at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

// The process's peak resident memory (VmHWM), in KiB.
long PeakMemoryKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

// User and system CPU time the process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which ends in the last ')'.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Flood {
  const char* name;
  std::string start;
  char filler;
};

void PrintTo(const Flood& flood, std::ostream* out) { *out << flood.name; }

class EndlessSequence : public ::testing::TestWithParam<Flood> {};

TEST_P(EndlessSequence, OfTwentyMebibytesIsReadInConstantMemoryAndTheNextKeyActs) {
  constexpr size_t kFloodBytes = size_t{20} << 20;
  const Flood& flood = GetParam();
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << session.screen().All();
  ASSERT_TRUE(session.WaitForText(1, 4, "/***/"));
  const long memoryBefore = PeakMemoryKib(session.Pid());
  const double cpuBefore = CpuSeconds(session.Pid());

  // In pieces: the harness sends what one call holds as one string.
  const auto started = std::chrono::steady_clock::now();
  session.SendBytes(flood.start);
  const std::string piece(size_t{1} << 16, flood.filler);
  for (size_t sent = 0; sent < kFloodBytes; sent += piece.size()) session.SendBytes(piece, 30s);
  const auto sent = std::chrono::steady_clock::now();
  // Typed right behind the flood: it breaks the sequence off and, alone, is Escape.
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  const auto answered = std::chrono::steady_clock::now();
  const long memoryAfter = PeakMemoryKib(session.Pid());
  const double cpu = CpuSeconds(session.Pid()) - cpuBefore;

  EXPECT_LT(memoryAfter - memoryBefore, 1024)
      << "peak memory grew from " << memoryBefore << " KiB to " << memoryAfter << " KiB";
  const auto ms = [](auto duration) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
  };
  std::printf(
      "%s: 20 MiB read in %ld ms (%.2f s of CPU), Escape answered %ld ms after; peak memory %ld KiB "
      "before, %ld KiB after\n",
      flood.name, ms(sent - started), cpu, ms(answered - sent), memoryBefore, memoryAfter);

  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes())) << "the flood reached the field";
  EXPECT_EQ(session.screen().Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(E2e, EndlessSequence,
                         ::testing::Values(Flood{"ControlSequenceParameters", "\x1b[", '1'},
                                           Flood{"OperatingSystemCommand", "\x1b]0;", 'x'},
                                           Flood{"DeviceControlString", "\x1bP1$r", 'q'}),
                         ByName{});

}  // namespace
}  // namespace chvox::e2e
