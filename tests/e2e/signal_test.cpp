// Ctrl-Break has no terminal key: SIGINT, SIGTERM and SIGHUP stand in for it
// wherever the program is, and it ends with 255, nothing saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

enum class Place { Menu, GeneralOptions, StringSettings, TextColors, BackColors, BeepPause };

// The three signals share one handler: each place is tried once, and each
// signal at two of them.
struct BreakCase {
  const char* name;
  Place place;
  int signal;
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

constexpr std::array kBreakCases{
    BreakCase{"MenuInt", Place::Menu, SIGINT},
    BreakCase{"GeneralOptionsTerm", Place::GeneralOptions, SIGTERM},
    BreakCase{"StringSettingsHup", Place::StringSettings, SIGHUP},
    BreakCase{"TextColorsInt", Place::TextColors, SIGINT},
    BreakCase{"BackColorsTerm", Place::BackColors, SIGTERM},
    BreakCase{"BeepPauseHup", Place::BeepPause, SIGHUP},
};

// Brings the program to `place` with an edit made there that must not be saved.
void Reach(Session& session, Place place) {
  if (place == Place::BeepPause) {
    // A short file is answered with a beep: the bell, then a 200 ms pause.
    ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.Bells() > 0; })) << session.screen().All();
    return;
  }
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  switch (place) {
    case Place::GeneralOptions:
      ASSERT_TRUE(OpenScreen(session, kScreens[0])) << session.screen().All();
      session.Type(U"y");
      ASSERT_TRUE(session.WaitForText(61, 3, "Yes")) << session.screen().All();
      break;
    case Place::StringSettings:
      ASSERT_TRUE(OpenScreen(session, kScreens[1])) << session.screen().All();
      session.Type(U"Z");
      ASSERT_TRUE(session.WaitForText(1, 4, "/***/Z")) << session.screen().All();
      break;
    case Place::TextColors:
    case Place::BackColors: {
      const bool text = place == Place::TextColors;
      ASSERT_TRUE(OpenScreen(session, kScreens[text ? 2 : 3])) << session.screen().All();
      session.PressKey(VTERM_KEY_RIGHT);
      // Slot 1 paints the preview's bulletin text on row 15.
      const int want = text ? 14 : 1;
      ASSERT_TRUE(session.WaitUntil([&](const Screen& s) {
        const ScreenCell cell = s.At(4, 15);
        return (text ? cell.fg : cell.bg) == want;
      })) << session.screen().All();
      break;
    }
    default:
      break;
  }
}

// A break in the pause ends the run as one at the menu would, only sooner.
// The pause starts after the launch, so a run that ends within the pause's
// 200 ms of its launch was ended inside the pause. A run that a slow machine
// takes longer over tests the menu instead and is tried again, a few times
// at most.
constexpr auto kPause = 200ms;
constexpr int kPauseTries = 5;

class CtrlBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(CtrlBreak, Exits255WithTheTerminalRestoredAndNothingSaved) {
  const BreakCase& c = GetParam();
  const bool inPause = c.place == Place::BeepPause;
  const Bytes before = inPause ? Bytes(100, 0x41) : Record().bytes();
  for (int run = 1;; ++run) {
    ScratchDirectory dir;
    WriteFile(dir / kSettingsFile, before);
    const auto launched = std::chrono::steady_clock::now();
    Session session(Options(dir));
    ASSERT_NO_FATAL_FAILURE(Reach(session, c.place));
    session.Signal(c.signal);
    ASSERT_TRUE(ExitsWith(session, 255));
    const auto took = std::chrono::steady_clock::now() - launched;
    if (inPause && took >= kPause) {
      ASSERT_LT(run, kPauseTries) << "no run of " << kPauseTries << " ended inside the beep's pause";
      continue;
    }
    EXPECT_TRUE(TerminalRestored(session));
    EXPECT_EQ(session.screen().All(), "^C\n");
    EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), before));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a file was left beside it";
    if (inPause) {
      std::printf("run %d ended %lld ms after its launch, inside the pause\n", run,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
    break;
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, CtrlBreak, ::testing::ValuesIn(kBreakCases), ByName{});

// The size notice is drawn with the cursor hidden, and no repaint follows it
// to show the cursor again: only the exit's restore does. The Linux console
// has no alternate screen, whose leaving would bring back the cursor saved on
// entering it.
TEST(CtrlBreakBehindTheNotice, ShowsTheCursorAgain) {
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.term = "linux";
  options.rows = 20;
  options.columns = 60;
  Session session(options);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return !s.All().empty(); })) << session.screen().All();
  ASSERT_FALSE(MenuShown(session.screen())) << session.screen().All();
  ASSERT_FALSE(session.screen().CursorVisible()) << "the notice shows the cursor: this tests no restore";
  session.Signal(SIGINT);
  ASSERT_TRUE(ExitsWith(session, 255));
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_TRUE(session.screen().All().ends_with("^C\n")) << session.screen().All();
}

// Several signals at once still end the run once, cleanly.
TEST(CtrlBreakBurst, SignalsInQuickSuccessionEndTheRunOnce) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGINT}) session.Signal(signal);
  ASSERT_TRUE(ExitsWith(session, 255));
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

struct CrashCase {
  const char* name;
  int number;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

class CrashSignal : public ::testing::TestWithParam<CrashCase> {};

// A crash restores the terminal, then dies of its signal as it would have.
TEST_P(CrashSignal, RestoresTheTerminalAndDiesOfIt) {
  const rlimit noCore{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  session.Signal(GetParam().number);
  const std::optional<ExitStatus> status = session.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{-1, GetParam().number})) << Describe(*status);
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

INSTANTIATE_TEST_SUITE_P(E2e, CrashSignal,
                         ::testing::Values(CrashCase{"Segv", SIGSEGV}, CrashCase{"Abrt", SIGABRT},
                                           CrashCase{"Bus", SIGBUS}, CrashCase{"Fpe", SIGFPE}),
                         ByName{});

}  // namespace
}  // namespace chvox::e2e
