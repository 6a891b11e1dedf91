// A terminal that speaks the progressive keyboard protocol: the program asks
// at start, pushes the disambiguate flag on its own screen when the answer is
// yes and pops it before it leaves that screen, whichever way it ends. Escape
// then comes as CSI 27 u, which leaves nothing pending. A terminal that
// answers only the fence gets nothing but the two queries, and a run that
// ends before the answers came waits for them. xterm itself is asked to send
// Alt as an Escape prefix for the run, and only xterm.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

constexpr std::string_view kQueries = "\x1b[?u\x1b[c";
constexpr std::string_view kAltAsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kAltAsEscapeBack = "\x1b[?1036r";

// The parameters of every CSI ... u the program sent (the keyboard
// protocol's query, push and pop).
std::vector<std::string> KeyboardRequests(std::string_view output) {
  std::vector<std::string> requests;
  for (size_t at = output.find("\x1b["); at != std::string_view::npos; at = output.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < output.size() && output[end] >= 0x30 && output[end] <= 0x3F) ++end;
    if (end < output.size() && output[end] == 'u') requests.emplace_back(output.substr(at + 2, end - at - 2));
  }
  return requests;
}

LaunchOptions ProtocolOptions(const ScratchDirectory& dir) {
  LaunchOptions options = Options(dir);
  options.keyboardProtocol = true;
  return options;
}

// The menu is up and the flag pushed on the program's screen.
bool StartWithTheFlag(Session& session) {
  return WaitForMenu(session) &&
         session.WaitUntil([&](const Screen&) { return session.Keyboard()->AlternateDepth() == 1; });
}

TEST(KeyboardProtocol, EscapeAloneAsCsi27uLeavesEveryScreenAndSavesOnTheMenu) {
  ScratchDirectory dir;
  Session session(ProtocolOptions(dir));
  ASSERT_TRUE(StartWithTheFlag(session)) << session.screen().All();
  for (const ScreenEntry& entry : kScreens) {
    ASSERT_TRUE(OpenScreen(session, entry)) << session.screen().All();
    session.SendBytes("\x1b[27u");
    ASSERT_TRUE(WaitForMenu(session)) << entry.title;
  }
  // The Alt keys of the colour screen and the menu's own reading of them:
  // Alt-N's scan code is the menu's "1".
  session.SendBytes("\x1b[110;3u");
  ASSERT_TRUE(session.WaitForText(1, 1, std::string(kScreens[0].title))) << session.screen().All();
  session.SendBytes("\x1b[27;129u");  // with Num Lock on
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << session.screen().All();
  session.PressKey(VTERM_KEY_RIGHT);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 14; })) << session.screen().All();
  session.Type(U"d", VTERM_MOD_ALT);  // as CSI 100 ; 3 u: the screen's defaults, text in white
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 15; })) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  const Record altD = Record()
                          .Word(field::kFgText, 15)
                          .Word(field::kFgHeading, 15)
                          .Word(field::kFgDate, 15)
                          .Word(field::kFgLine, 1)
                          .Word(field::kFgBox, 1)
                          .Word(field::kFgContinue, 9)
                          .Word(field::kFgMore, 9);
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), altD.bytes()));
  EXPECT_EQ(session.Keyboard()->Pushes(), 1);
  EXPECT_EQ(session.Keyboard()->DepthWhenLeft(), 0);
  EXPECT_EQ(KeyboardRequests(session.Output()), (std::vector<std::string>{"?", ">1", "<"}));
  EXPECT_TRUE(TerminalRestored(session));
}

// However the run ends, the flag is popped on the program's screen, before
// that screen is left.
struct Ending {
  const char* name;
  int signal;       // 0: a key ends it
  const char* key;  // the protocol's bytes of the key
  ExitStatus status;
};
void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class KeyboardProtocolEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(KeyboardProtocolEnding, PopsTheFlagBeforeLeavingTheScreen) {
  const Ending& ending = GetParam();
  ScratchDirectory dir;
  LaunchOptions options = ProtocolOptions(dir);
  options.environment = {"ASAN_OPTIONS=disable_coredump=1"};
  Session session(options);
  ASSERT_TRUE(StartWithTheFlag(session)) << session.screen().All();
  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << session.screen().All();
  if (ending.signal != 0) {
    session.Signal(ending.signal);
  } else {
    session.SendBytes(ending.key);
  }
  EXPECT_EQ(session.WaitExit(), std::optional(ending.status));
  EXPECT_EQ(session.Keyboard()->Pops(), 1);
  EXPECT_EQ(session.Keyboard()->DepthWhenLeft(), 0) << "left the screen with the flag still pushed";
  EXPECT_FALSE(session.screen().AltScreen());
}

INSTANTIATE_TEST_SUITE_P(E2e, KeyboardProtocolEnding,
                         ::testing::Values(Ending{"CtrlBreak", 0, "\x1b[92;5u", {255, 0}},
                                           Ending{"Sigterm", SIGTERM, "", {255, 0}},
                                           Ending{"Sighup", SIGHUP, "", {255, 0}},
                                           Ending{"Sigquit", SIGQUIT, "", {-1, SIGQUIT}},
                                           Ending{"Sigsegv", SIGSEGV, "", {-1, SIGSEGV}}),
                         ByName());

// libvterm answers the device attributes and not the keyboard query, as a
// terminal without the protocol does: nothing is pushed, and besides the two
// queries the wire carries nothing of it.
TEST(KeyboardProtocol, ATerminalThatAnswersOnlyTheFenceGetsOnlyTheQueries) {
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.environment = {"XTERM_VERSION="};
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  const std::string& output = session.Output();
  EXPECT_EQ(Occurrences(output, kQueries), 1u);
  EXPECT_EQ(KeyboardRequests(output), std::vector<std::string>{"?"});
  EXPECT_EQ(Occurrences(output, "1036"), 0u);
  // The fence's answer was read as no key: the menu took only the Escape.
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

// Over a slow link the answers come after a run that ends at once: a fatal
// error at start, a Ctrl-\ before them. The program waits for them before it
// gives the terminal back, so none reaches what runs after it, here a
// shell's read of a line, which would begin with them.
struct QuickEnd {
  const char* name;
  bool settingsDirectory;  // CHVOX.CFG is a directory: error 5 at start
  const char* key;         // sent once the queries came; null: none
  int status;
};
void PrintTo(const QuickEnd& e, std::ostream* out) { *out << e.name; }

class LateAnswers : public ::testing::TestWithParam<QuickEnd> {};

TEST_P(LateAnswers, NeverReachWhatRunsAfterTheProgram) {
  const QuickEnd& param = GetParam();
  ScratchDirectory dir;
  if (param.settingsDirectory) std::filesystem::create_directory(dir / kSettingsFile);
  LaunchOptions options = ProtocolOptions(dir);
  options.answerDelay = 200ms;
  options.program = "/bin/sh";
  options.arguments = {"-c", CHVOX_BINARY "; echo \"status $?\"; IFS= read -r line; echo \"read [$line]\""};
  Session session(options);
  const auto shown = [&](std::string_view text) {
    return session.WaitUntil([&](const Screen&) { return session.Output().find(text) != std::string::npos; });
  };
  if (param.key != nullptr) {
    ASSERT_TRUE(shown(kQueries)) << session.Output();
    session.SendBytes(param.key);
  }
  ASSERT_TRUE(shown("status ")) << session.Output();
  // The line is typed once every answer is on the wire.
  ASSERT_TRUE(session.WaitUntil([&](const Screen&) { return !session.AnswersHeldBack(); }));
  session.SendBytes("end\r");
  ASSERT_TRUE(ExitsWith(session, 0)) << session.Output();
  const std::string& output = session.Output();
  EXPECT_NE(output.find("status " + std::to_string(param.status) + "\r\n"), std::string::npos) << output;
  EXPECT_NE(output.find("read [end]\r\n"), std::string::npos) << output.substr(output.find("status "));
}

INSTANTIATE_TEST_SUITE_P(E2e, LateAnswers,
                         ::testing::Values(QuickEnd{"FatalErrorAtStart", true, nullptr, 5},
                                           QuickEnd{"CtrlBackslashAtOnce", false, "\x1c", 255}),
                         ByName());

// xterm names itself in XTERM_VERSION; inside tmux or screen the variable is
// inherited from the outer terminal, which is not the one the program talks to.
struct Environment {
  const char* name;
  std::vector<std::string> variables;
  std::string term;
  bool xterm;
};
void PrintTo(const Environment& e, std::ostream* out) { *out << e.name; }

class AltAsEscape : public ::testing::TestWithParam<Environment> {};

TEST_P(AltAsEscape, IsAskedOfXtermItselfOnlyAndPutBack) {
  const Environment& param = GetParam();
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.environment = param.variables;
  options.term = param.term;
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  const std::string& output = session.Output();
  EXPECT_EQ(Occurrences(output, kAltAsEscapeOn), param.xterm ? 1u : 0u);
  EXPECT_EQ(Occurrences(output, kAltAsEscapeBack), param.xterm ? 1u : 0u);
  EXPECT_EQ(Occurrences(output, "1036"), param.xterm ? 3u : 0u);
  if (param.xterm) {
    EXPECT_LT(output.find(kAltAsEscapeOn), output.find(kAltAsEscapeBack));
  }
}

INSTANTIATE_TEST_SUITE_P(
    E2e, AltAsEscape,
    ::testing::Values(
        Environment{"Xterm", {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="}, "xterm", true},
        Environment{"XtermWith256Colours", {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="}, "xterm-256color", true},
        Environment{"NotXterm", {"XTERM_VERSION="}, "xterm-256color", false},
        Environment{"InTmux", {"XTERM_VERSION=XTerm(379)", "TMUX=/tmp/tmux-0/default,1,0"}, "xterm", false},
        Environment{"InScreen", {"XTERM_VERSION=XTerm(379)", "STY=1.pts-0.host"}, "xterm", false},
        Environment{"TermIsScreen", {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="}, "screen-256color", false},
        Environment{"TermIsTmux", {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="}, "tmux-256color", false}),
    ByName());

}  // namespace
}  // namespace chvox::e2e
