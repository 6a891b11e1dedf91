// Every signal whose default action ends a process: the program restores the
// terminal, then dies of the signal as it would have without a handler (a
// core where the signal makes one). SIGPIPE and SIGXFSZ do not end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

struct FatalCase {
  const char* name;
  int number;
  bool core;  // the default action dumps core
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.name; }

// man 7 signal, the Standard signals table, and two of the real-time signals.
const std::array kFatal{
    FatalCase{"Quit", SIGQUIT, true},      FatalCase{"Ill", SIGILL, true},        FatalCase{"Trap", SIGTRAP, true},
    FatalCase{"Abrt", SIGABRT, true},      FatalCase{"Bus", SIGBUS, true},        FatalCase{"Fpe", SIGFPE, true},
    FatalCase{"Segv", SIGSEGV, true},      FatalCase{"Sys", SIGSYS, true},        FatalCase{"Xcpu", SIGXCPU, true},
    FatalCase{"Usr1", SIGUSR1, false},     FatalCase{"Usr2", SIGUSR2, false},     FatalCase{"Alrm", SIGALRM, false},
    FatalCase{"Stkflt", SIGSTKFLT, false}, FatalCase{"Vtalrm", SIGVTALRM, false}, FatalCase{"Prof", SIGPROF, false},
    FatalCase{"Io", SIGIO, false},         FatalCase{"Pwr", SIGPWR, false},       FatalCase{"RtMin", SIGRTMIN, false},
    FatalCase{"RtMax", SIGRTMAX, false},
};

// The last bracketed-paste request the program sent: 'h' on, 'l' off, 0 none.
char BracketedPaste(const Session& session) {
  const size_t at = session.Output().rfind("\x1b[?2004");
  return at == std::string::npos ? '\0' : session.Output()[at + 7];
}

// The string screen with an edit that must not reach the file.
void ReachAnEdit(Session& session) {
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << session.screen().All();
  session.Type(U"Z");
  ASSERT_TRUE(session.WaitForText(1, 4, "/***/Z")) << session.screen().All();
}

class FatalSignal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalSignal, RestoresTheTerminalThenDiesOfItWithItsDefaultAction) {
  const FatalCase& param = GetParam();
  // Cores go to the scratch directory (core_pattern "core") or wherever the
  // system sends them; the status says whether one was made.
  const rlimit cores{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &cores), 0);
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  // The address sanitizer turns cores off unless told otherwise.
  options.environment = {"ASAN_OPTIONS=disable_coredump=0"};
  Session session(options);
  ASSERT_NO_FATAL_FAILURE(ReachAnEdit(session));
  session.Signal(param.number);
  const std::optional<ExitStatus> status = session.WaitExit();
  ASSERT_TRUE(status.has_value()) << session.screen().All();
  EXPECT_EQ(*status, (ExitStatus{-1, param.number})) << Describe(*status);
  EXPECT_EQ(session.CoreDumped(), param.core);
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_EQ(BracketedPaste(session), 'l');
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

INSTANTIATE_TEST_SUITE_P(E2e, FatalSignal, ::testing::ValuesIn(kFatal), ByName{});

class HarmlessSignal : public ::testing::TestWithParam<FatalCase> {};

// No pipe to lose and no file size to pass while editing: the session goes on
// and saves.
TEST_P(HarmlessSignal, LeavesTheSessionGoingOn) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_NO_FATAL_FAILURE(ReachAnEdit(session));
  session.Signal(GetParam().number);
  session.Type(U"Y");
  ASSERT_TRUE(session.WaitForText(1, 4, "/***/ZY")) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile),
                        Record().Text(field::kSeparator, field::kMessageCapacity, "/***/ZY").bytes()));
}

INSTANTIATE_TEST_SUITE_P(E2e, HarmlessSignal,
                         ::testing::Values(FatalCase{"Pipe", SIGPIPE, false}, FatalCase{"Xfsz", SIGXFSZ, false}),
                         ByName{});

// A parent can pass on ignored and blocked signals (some launchers do); the
// program sets them as it needs them at start: a fatal one still restores the
// terminal and ends it, a break still breaks.
struct InheritedCase {
  const char* name;
  int number;
  ExitStatus status;
};

void PrintTo(const InheritedCase& c, std::ostream* out) { *out << c.name; }

class Inherited : public ::testing::TestWithParam<InheritedCase> {};

TEST_P(Inherited, IgnoredAndBlockedSignalsAreSetAsTheProgramNeedsThem) {
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.program = "/bin/sh";
  options.arguments = {"-c", "trap '' INT TERM HUP USR1 PIPE; exec " CHVOX_BINARY};
  options.blockedSignals = {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All() << session.StandardError();
  session.Signal(GetParam().number);
  const std::optional<ExitStatus> status = session.WaitExit();
  ASSERT_TRUE(status.has_value()) << "the signal was not acted on";
  EXPECT_EQ(*status, GetParam().status) << Describe(*status);
  EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(E2e, Inherited,
                         ::testing::Values(InheritedCase{"Usr1", SIGUSR1, ExitStatus{-1, SIGUSR1}},
                                           InheritedCase{"Term", SIGTERM, ExitStatus{255, 0}}),
                         ByName{});

}  // namespace
}  // namespace chvox::e2e
