// The program as a job of an interactive shell with job control (bash in the
// pseudo-terminal): suspended by Ctrl-Z or a signal from outside, it gives the
// shell the terminal as it was; brought back with fg, it repaints the same
// picture and the edit goes on. Started or continued in the background, it
// waits stopped and draws nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "e2e_support.h"
#include "picture.h"
#include "tmux.h"

namespace chvox::e2e {
namespace {

// dash keeps out of the terminal's modes, so its prompt shows the modes as the
// program handed them back; bash puts back its own when a job stops, as
// interactive shells do. Without line editing either reads in the terminal's
// line mode.
enum class Shell : uint8_t { Dash, Bash };

LaunchOptions ShellOptions(const ScratchDirectory& dir, Shell shell) {
  LaunchOptions options = Options(dir);
  // The shell's prompt goes to standard error: there, the terminal.
  options.program = "/bin/sh";
  options.arguments = {
      "-c", shell == Shell::Dash ? "exec /bin/dash -i 2>&1" : "exec /bin/bash --norc --noprofile --noediting -i 2>&1"};
  options.environment = {"PS1=$ ", "HISTFILE=", "PROMPT_COMMAND="};
  return options;
}

// The cursor just after "$ ", which may be written over older text.
bool AtPrompt(const Screen& screen) {
  return screen.Text(1, screen.CursorRow(), 2) == "$ " && screen.CursorColumn() == 3;
}

bool PromptShown(const Screen& screen) { return !screen.AltScreen() && AtPrompt(screen); }

// The shell reported a stopped job and is ready for the next command.
bool StoppedReported(const Screen& screen) {
  return screen.All().find("Stopped") != std::string::npos && AtPrompt(screen);
}

void RunCommand(Session& shell, std::string_view command) { shell.SendBytes(std::string(command) + "\r"); }

// The shell's child: the program.
pid_t Child(const Session& shell) {
  const std::string path =
      "/proc/" + std::to_string(shell.Pid()) + "/task/" + std::to_string(shell.Pid()) + "/children";
  std::ifstream children(path);
  pid_t pid = -1;
  children >> pid;
  return pid;
}

// The state letter (T: stopped) and the CPU time used, from /proc.
struct ProcessState {
  char state = '?';
  long ticks = -1;
};
ProcessState StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(')');
  if (end == std::string::npos) return {};
  std::istringstream fields(text.substr(end + 2));
  ProcessState result;
  fields >> result.state;
  std::string skip;
  for (int field = 4; field <= 13; ++field) fields >> skip;
  long user = 0;
  long system = 0;
  fields >> user >> system;
  result.ticks = user + system;
  return result;
}

// The last bracketed-paste request the program sent: 'h' on, 'l' off, 0 none.
char BracketedPaste(const std::string& output) {
  const size_t at = output.rfind("\x1b[?2004");
  return at == std::string::npos ? '\0' : output[at + 7];
}

::testing::AssertionResult HandedBack(const Session& shell) {
  const Screen& screen = shell.screen();
  if (screen.AltScreen()) return ::testing::AssertionFailure() << "the alternate screen is still on";
  if (!screen.CursorVisible()) return ::testing::AssertionFailure() << "the cursor is hidden";
  if (auto shape = OwnCursorShape(shell); !shape) return shape;
  const termios modes = shell.Modes();
  for (const auto& [flag, name] : {std::pair{ICANON, "ICANON"}, std::pair{ECHO, "ECHO"}, std::pair{ISIG, "ISIG"}}) {
    if ((modes.c_lflag & flag) == 0) return ::testing::AssertionFailure() << name << " is off";
  }
  if ((modes.c_iflag & ICRNL) == 0) return ::testing::AssertionFailure() << "ICRNL is off";
  if ((modes.c_oflag & OPOST) == 0) return ::testing::AssertionFailure() << "OPOST is off";
  if (BracketedPaste(shell.Output()) != 'l') return ::testing::AssertionFailure() << "bracketed paste left on";
  return MouseOff(shell);
}

// Starts the program from the shell and opens the string screen mid-edit.
void StartAndEdit(Session& shell) {
  ASSERT_TRUE(shell.WaitUntil(PromptShown)) << shell.screen().All() << shell.StandardError();
  RunCommand(shell, CHVOX_BINARY);
  ASSERT_TRUE(WaitForMenu(shell)) << shell.screen().All();
  ASSERT_TRUE(OpenScreen(shell, kScreens[1])) << shell.screen().All();
  shell.Type(U"C:\\NEWS");
  ASSERT_TRUE(shell.WaitForText(1, 4, "/***/C:\\NEWS")) << shell.screen().All();
}

// Back in the foreground: the same picture, and the edit goes on to a save.
// `stoppedByItself`: the program left its screen before it stopped, so the
// shell's lines are on the normal screen (not so after SIGSTOP).
void ForegroundAndFinish(Session& shell, const Picture& before, const ScratchDirectory& dir,
                         bool stoppedByItself = true) {
  RunCommand(shell, "fg");
  EXPECT_TRUE(shell.WaitUntil([&](const Screen& s) { return s.AltScreen() && TakePicture(s) == before; }))
      << shell.screen().All();
  EXPECT_EQ(BracketedPaste(shell.Output()), 'h');
  EXPECT_EQ(PrivateMode(shell.Output(), 1000), 'h') << "the mouse asked for again";
  EXPECT_EQ(PrivateMode(shell.Output(), 1006), 'h');
  EXPECT_EQ(shell.screen().MouseMode(), VTERM_PROP_MOUSE_CLICK);
  EXPECT_TRUE(shell.WaitUntil(DosCursor)) << "the cursor's shape is set again";
  shell.Type(U"\\BULL");
  ASSERT_TRUE(shell.WaitForText(1, 4, "/***/C:\\NEWS\\BULL")) << shell.screen().All();
  shell.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(shell)) << shell.screen().All();
  shell.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(shell.WaitUntil(PromptShown)) << shell.screen().All();
  // The farewell below the shell's lines, where the program was brought back.
  const std::string all = shell.screen().All();
  ASSERT_NE(all.find(" Bye for now..."), std::string::npos) << all;
  if (stoppedByItself) {
    EXPECT_GT(all.find(" Bye for now..."), all.rfind("$ fg")) << all;
  }
  RunCommand(shell, "echo status=$?");
  EXPECT_TRUE(shell.WaitUntil([](const Screen& s) { return s.All().find("status=0") != std::string::npos; }))
      << shell.screen().All();
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile),
                        Record().Text(field::kSeparator, field::kMessageCapacity, "/***/C:\\NEWS\\BULL").bytes()));
  RunCommand(shell, "exit");
  EXPECT_TRUE(ExitsWith(shell, 0));
}

struct StopCase {
  const char* name;
  int signal;               // 0: Ctrl-Z typed
  bool restoredBeforeStop;  // false: SIGSTOP, which no program can catch
  Shell shell;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class Suspend : public ::testing::TestWithParam<StopCase> {};

TEST_P(Suspend, HandsTheShellItsTerminalAndFgRepaintsTheSession) {
  const StopCase& param = GetParam();
  ScratchDirectory dir;
  Session shell(ShellOptions(dir, param.shell));
  ASSERT_NO_FATAL_FAILURE(StartAndEdit(shell));
  const Picture before = TakePicture(shell.screen());
  const pid_t program = Child(shell);
  ASSERT_GT(program, 0);
  if (param.signal == 0) {
    shell.SendBytes("\x1a");
  } else {
    ASSERT_EQ(kill(program, param.signal), 0);
  }
  if (param.restoredBeforeStop) {
    ASSERT_TRUE(shell.WaitUntil([](const Screen& s) {
      return PromptShown(s) && s.All().find("Stopped") != std::string::npos;
    })) << shell.screen().All();
    EXPECT_TRUE(HandedBack(shell));
  } else {
    // The shell puts back its own modes; the picture stays.
    ASSERT_TRUE(shell.WaitUntil(StoppedReported)) << shell.screen().All();
  }
  EXPECT_EQ(StateOf(program).state, 'T');
  ForegroundAndFinish(shell, before, dir, param.restoredBeforeStop);
}

INSTANTIATE_TEST_SUITE_P(E2e, Suspend,
                         ::testing::Values(StopCase{"CtrlZ", 0, true, Shell::Dash},
                                           StopCase{"CtrlZUnderBash", 0, true, Shell::Bash},
                                           StopCase{"Tstp", SIGTSTP, true, Shell::Dash},
                                           StopCase{"Ttin", SIGTTIN, true, Shell::Dash},
                                           StopCase{"Ttou", SIGTTOU, true, Shell::Dash},
                                           // Only bash puts the modes back after a stop nobody could catch.
                                           StopCase{"Stop", SIGSTOP, false, Shell::Bash}),
                         ByName{});

// In a terminal that speaks the keyboard protocol, as xterm itself: the
// protocol's flag and xterm's Alt mode go with the program's screen at a
// suspend and come back with it.
TEST(Suspend, TakesTheKeyboardFlagAndXtermsAltModeAlongWithTheScreen) {
  ScratchDirectory dir;
  LaunchOptions options = ShellOptions(dir, Shell::Dash);
  options.keyboardProtocol = true;
  options.environment.insert(options.environment.end(), {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="});
  Session shell(options);
  ASSERT_NO_FATAL_FAILURE(StartAndEdit(shell));
  const KeyboardPeer& keyboard = *shell.Keyboard();
  ASSERT_TRUE(shell.WaitUntil([&](const Screen&) { return keyboard.AlternateDepth() == 1; }));
  const Picture before = TakePicture(shell.screen());
  shell.SendBytes("\x1b[122;5u");  // Ctrl-Z
  ASSERT_TRUE(shell.WaitUntil(StoppedReported)) << shell.screen().All();
  EXPECT_TRUE(HandedBack(shell));
  EXPECT_EQ(keyboard.Pops(), 1);
  EXPECT_EQ(keyboard.DepthWhenLeft(), 0);
  EXPECT_EQ(Occurrences(shell.Output(), "\x1b[?1036r"), 1u);

  ForegroundAndFinish(shell, before, dir);
  EXPECT_EQ(keyboard.Pushes(), 2) << "not pushed again after fg";
  EXPECT_EQ(keyboard.Pops(), 2);
  EXPECT_EQ(keyboard.DepthWhenLeft(), 0);
  EXPECT_EQ(Occurrences(shell.Output(), "\x1b[?1036s\x1b[?1036h"), 2u);
  EXPECT_EQ(Occurrences(shell.Output(), "\x1b[?1036r"), 2u);
}

// Empty commands until the shell has seen the stop and reports it after the
// text `after`: a `fg` sent before that could meet the stale report.
::testing::AssertionResult ShellReportsTheStop(Session& shell, std::string_view after) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    // The prompt that answers this empty command, not one already shown: else
    // the next command is typed before the shell has read this one.
    const size_t sent = shell.Output().size();
    RunCommand(shell, "");
    if (shell.WaitUntil(
            [&](const Screen& s) {
              const std::string all = s.All();
              const size_t from = all.rfind(after);
              return from != std::string::npos && all.find("Stopped", from) != std::string::npos && PromptShown(s) &&
                     shell.Output().find("$ ", sent) != std::string::npos;
            },
            250ms)) {
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "the shell never reported the stop:\n" << shell.screen().All();
}

// Stopped, and not spinning: no CPU time goes by while it waits.
::testing::AssertionResult WaitsStopped(Session& shell, pid_t program) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (StateOf(program).state != 'T' && std::chrono::steady_clock::now() < deadline) shell.Pump(10ms);
  const ProcessState first = StateOf(program);
  shell.WaitUntil([](const Screen&) { return false; }, 300ms);
  const ProcessState later = StateOf(program);
  if (first.state != 'T' || later.state != 'T') {
    return ::testing::AssertionFailure() << "state " << first.state << " then " << later.state;
  }
  if (later.ticks != first.ticks) return ::testing::AssertionFailure() << "it used CPU time while stopped";
  return ::testing::AssertionSuccess();
}

struct StartCase {
  const char* name;
  const char* command;
  std::vector<int> blocked;  // in the shell's mask, and so in the program's
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class BackgroundStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(BackgroundStart, WaitsStoppedUntilFg) {
  ScratchDirectory dir;
  LaunchOptions options = ShellOptions(dir, Shell::Bash);
  options.blockedSignals = GetParam().blocked;
  Session shell(options);
  ASSERT_TRUE(shell.WaitUntil(PromptShown)) << shell.screen().All();
  RunCommand(shell, GetParam().command);
  ASSERT_TRUE(shell.WaitUntil([](const Screen& s) { return s.All().find("[1] ") != std::string::npos; }))
      << shell.screen().All();
  const pid_t program = Child(shell);
  ASSERT_GT(program, 0);
  EXPECT_TRUE(WaitsStopped(shell, program));
  ASSERT_TRUE(ShellReportsTheStop(shell, " &"));
  EXPECT_EQ(shell.Output().find("\x1b[?1049h"), std::string::npos) << "drew on the shell's terminal";
  EXPECT_FALSE(std::filesystem::exists(dir / kSettingsFile)) << "ran on in the background";
  RunCommand(shell, "fg");
  ASSERT_TRUE(WaitForMenu(shell)) << shell.screen().All();
  EXPECT_TRUE(ShowsMenu(shell.screen()));
  shell.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(shell.WaitUntil(PromptShown)) << shell.screen().All();
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
  RunCommand(shell, "exit");
  EXPECT_TRUE(ExitsWith(shell, 0));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, BackgroundStart,
    ::testing::Values(StartCase{"Plain", CHVOX_BINARY " &", {}},
                      // A parent that ignores or blocks the signals passes that on.
                      StartCase{"JobControlSignalsIgnored", "(trap '' TTIN TTOU TSTP; exec " CHVOX_BINARY ") &", {}},
                      StartCase{"JobControlSignalsBlocked", CHVOX_BINARY " &", {SIGTTIN, SIGTTOU}}),
    ByName{});

TEST(Background, ContinuedThereAfterCtrlZItStopsAgainWithoutDrawing) {
  ScratchDirectory dir;
  Session shell(ShellOptions(dir, Shell::Bash));
  ASSERT_NO_FATAL_FAILURE(StartAndEdit(shell));
  const Picture before = TakePicture(shell.screen());
  const pid_t program = Child(shell);
  shell.SendBytes("\x1a");
  ASSERT_TRUE(shell.WaitUntil(PromptShown)) << shell.screen().All();
  const size_t drawnBefore = shell.Output().size();
  RunCommand(shell, "bg");
  ASSERT_TRUE(shell.WaitUntil([](const Screen& s) { return s.All().find(" &\n") != std::string::npos; }))
      << shell.screen().All();
  EXPECT_TRUE(WaitsStopped(shell, program));
  ASSERT_TRUE(ShellReportsTheStop(shell, "$ bg"));
  EXPECT_EQ(shell.Output().find("\x1b[?1049h", drawnBefore), std::string::npos) << "drew from the background";
  EXPECT_TRUE(HandedBack(shell));
  ForegroundAndFinish(shell, before, dir);
}

// As an operator would try it in tmux, with bash and its line editing: Ctrl-Z
// halfway through typing a path, fg, and the rest of the path pasted.
TEST(RealTmux, CtrlZAndFgInTheMiddleOfTypingAPath) {
  if (!Tmux::Installed()) GTEST_SKIP() << "tmux is not installed; apt-get install tmux";
  ScratchDirectory dir;
  Tmux tmux(dir);
  int status = 0;
  const std::string started = tmux.Run("new-session -d -s e2e -x 80 -y 25 -c " + dir.path().string() +
                                           " 'env -u LINES -u COLUMNS LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1=\"$ \" HISTFILE= "
                                           "bash --norc --noprofile -i'",
                                       &status);
  ASSERT_EQ(status, 0) << started;
  const auto shown = [&](const std::string& format) { return tmux.Run("display -p -t e2e '" + format + "'"); };
  Screen screen(25, 80);
  ASSERT_TRUE(tmux.WaitUntil(screen, [](const Screen& s) { return s.Row(1) == "$"; })) << screen.All();
  tmux.Run("send-keys -t e2e -l " CHVOX_BINARY);
  tmux.Run("send-keys -t e2e Enter");
  ASSERT_TRUE(tmux.WaitUntil(screen, MenuShown)) << screen.All();
  // General options, down to the path for the generated files.
  tmux.Run("send-keys -t e2e 1 Down Down Down Down");
  tmux.Run("send-keys -t e2e -l BULL");
  ASSERT_TRUE(tmux.WaitUntil(screen, [](const Screen& s) {
    return s.All().find("\nC:\\SBBS\\TEXT\\BULL") != std::string::npos;
  })) << screen.All();
  const std::vector<ScreenCell> before = TakePicture(screen).cells;

  tmux.Run("send-keys -t e2e C-z");
  ASSERT_TRUE(tmux.WaitUntil(screen, [](const Screen& s) {
    const std::string all = s.All();
    return all.find("Stopped") != std::string::npos && all.ends_with("$\n");
  })) << screen.All();
  EXPECT_EQ(shown("#{alternate_on} #{cursor_flag}"), "0 1\n") << "alternate screen, cursor shown";

  tmux.Run("send-keys -t e2e -l fg");
  tmux.Run("send-keys -t e2e Enter");
  EXPECT_TRUE(tmux.WaitUntil(screen, [&](const Screen& s) { return TakePicture(s).cells == before; })) << screen.All();
  EXPECT_EQ(shown("#{alternate_on} #{cursor_flag}"), "1 1\n");
  // Pasted with a trailing line break, bracketed because the program asked
  // for it again on resuming: the break does not end the field, so the key
  // typed after it still lands there.
  tmux.Run("set-buffer -b e2e 'ETIN\n'");
  tmux.Run("paste-buffer -p -d -b e2e -t e2e");
  tmux.Run("send-keys -t e2e -l S");
  ASSERT_TRUE(tmux.WaitUntil(screen, [](const Screen& s) {
    return s.All().find("\nC:\\SBBS\\TEXT\\BULLETINS") != std::string::npos;
  })) << screen.All();
  tmux.Run("send-keys -t e2e Escape");
  ASSERT_TRUE(tmux.WaitUntil(screen, MenuShown)) << screen.All();
  tmux.Run("send-keys -t e2e Escape");
  ASSERT_TRUE(tmux.WaitUntil(screen, [](const Screen& s) {
    return s.All().find(" Bye for now...") != std::string::npos;
  })) << screen.All();
  tmux.Run("send-keys -t e2e -l 'echo $? >status'");
  tmux.Run("send-keys -t e2e Enter");
  const auto exitText = [&] {
    const std::optional<Bytes> bytes = ReadFile(dir / "status");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("none");
  };
  EXPECT_TRUE(tmux.WaitUntil(screen, [&](const Screen&) { return exitText() == "0\n"; })) << exitText();
  EXPECT_TRUE(
      SameBytes(ReadFile(dir / kSettingsFile),
                Record().Text(field::kOutputPath, field::kOutputPathCapacity, "C:\\SBBS\\TEXT\\BULLETINS").bytes()));
}

}  // namespace
}  // namespace chvox::e2e
