// Ctrl-Break has no terminal key: SIGINT, SIGTERM and SIGHUP stand in for it
// wherever the program is, and it ends with 255, nothing saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <tuple>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

enum class Place { Menu, GeneralOptions, StringSettings, TextColors, BackColors, BeepPause };

struct PlaceCase {
  const char* name;
  Place place;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

constexpr std::array kPlaces{
    PlaceCase{"Menu", Place::Menu},
    PlaceCase{"GeneralOptions", Place::GeneralOptions},
    PlaceCase{"StringSettings", Place::StringSettings},
    PlaceCase{"TextColors", Place::TextColors},
    PlaceCase{"BackColors", Place::BackColors},
    PlaceCase{"BeepPause", Place::BeepPause},
};

struct SignalCase {
  const char* name;
  int number;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

constexpr std::array kSignals{SignalCase{"Int", SIGINT}, SignalCase{"Term", SIGTERM}, SignalCase{"Hup", SIGHUP}};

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

class CtrlBreak : public ::testing::TestWithParam<std::tuple<PlaceCase, SignalCase>> {};

TEST_P(CtrlBreak, Exits255WithTheTerminalRestoredAndNothingSaved) {
  const auto& [place, signal] = GetParam();
  ScratchDirectory dir;
  const Bytes before = place.place == Place::BeepPause ? Bytes(100, 0x41) : Record().bytes();
  WriteFile(dir / kSettingsFile, before);
  Session session(Options(dir));
  ASSERT_NO_FATAL_FAILURE(Reach(session, place.place));
  session.Signal(signal.number);
  ASSERT_TRUE(ExitsWith(session, 255));
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_EQ(session.screen().All(), "^C\n");
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), before));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a file was left beside it";
}

INSTANTIATE_TEST_SUITE_P(E2e, CtrlBreak,
                         ::testing::Combine(::testing::ValuesIn(kPlaces), ::testing::ValuesIn(kSignals)),
                         [](const auto& c) {
                           return std::string(std::get<0>(c.param).name) + std::get<1>(c.param).name;
                         });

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
