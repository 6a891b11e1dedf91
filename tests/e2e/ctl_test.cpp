// chvoxctl and the editor on one file: what chvoxctl sets, chvoxcfg shows on
// its screens, and what the editor saves, chvoxctl reads back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

struct CtlResult {
  int status = -1;
  std::string out;
};

CtlResult RunCtl(std::vector<std::string> arguments) {
  int output[2];
  if (pipe(output) != 0) return {};
  std::string program = CHVOXCTL_BINARY;
  std::vector<char*> argv{program.data()};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  CtlResult result;
  char buffer[4096];
  for (ssize_t got = 0; (got = read(output[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, got);
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(Ctl, SetValuesShowOnTheEditorsScreens) {
  ScratchDirectory dir;
  const std::string directory = dir.path().string();
  ASSERT_EQ(RunCtl({"-C", directory, "set", "fgText=yellow", "moreMessage=Press ENTER for more"}).status, 0);

  Session session(Options(dir));
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << screen.All();
  EXPECT_EQ(screen.Text(1, 10, 21), "Press ENTER for more\u2593") << screen.All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << screen.All();
  EXPECT_TRUE(Shows(screen, 4, 15, U"Bulletin text: Hope you enjoy this utility from KLV", 14, 0)) << screen.All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));

  // The editor's save kept both, and left a sound file.
  const CtlResult get = RunCtl({"-C", directory, "get", "fgText", "moreMessage"});
  EXPECT_EQ(get.status, 0);
  EXPECT_EQ(get.out, "14\nPress ENTER for more\n");
  EXPECT_EQ(RunCtl({"-C", directory, "check"}).status, 0);
}

std::string Get(const std::string& directory, const std::string& name) {
  const CtlResult get = RunCtl({"-C", directory, "get", name});
  EXPECT_EQ(get.status, 0) << name;
  return get.out;
}

// What a process has done so far: its CPU time in clock ticks, and how often
// it gave up the processor or had it taken away. A process blocked in its
// wait adds to none of them, and a timer that woke it would add a switch.
struct Activity {
  long ticks = 0;
  long switches = 0;
  bool operator==(const Activity&) const = default;
};

void PrintTo(const Activity& a, std::ostream* out) { *out << a.ticks << " ticks, " << a.switches << " switches"; }

Activity ActivityOf(pid_t pid) {
  Activity activity;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which ends in the last ')': utime and
  // stime are the 14th and 15th.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) activity.ticks += std::stol(field);
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.find("ctxt_switches:") != std::string::npos)
      activity.switches += std::stol(line.substr(line.find(':') + 1));
  }
  return activity;
}

// Whether the process sleeps in its wait for input (poll): once it does, a
// frame it drew is written and nothing more is under way.
bool AsleepInItsWait(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  return std::getline(wchan, where) && where.find("poll") != std::string::npos;
}

// What the editor does in a span it is left alone, from the moment it sleeps
// in its wait: a measure over the span, not a wait for something to happen.
::testing::AssertionResult IdleFor(pid_t pid, std::chrono::milliseconds span) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!AsleepInItsWait(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return ::testing::AssertionFailure() << "never asleep";
    std::this_thread::sleep_for(1ms);
  }
  const Activity before = ActivityOf(pid);
  std::this_thread::sleep_for(span);
  const Activity after = ActivityOf(pid);
  if (after == before) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "from " << ::testing::PrintToString(before) << " to "
                                       << ::testing::PrintToString(after) << " while idle";
}

constexpr auto kIdleSpan = 2s;

// chvoxctl sets two colours while the editor shows the text colours: the
// preview shows the one the person has not changed at once, the one the
// person changed stays as the person set it, on the screen and in the saved
// file. Meanwhile the editor, idle, uses no CPU and is not woken.
TEST(Ctl, ASetWhileTheEditorShowsTheTextColoursShowsAtOnce) {
  ScratchDirectory dir;
  const std::string directory = dir.path().string();
  Session session(Options(dir));
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << screen.All();
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 13; })) << screen.All();
  // The headings' colour, 15, made 14 by the person.
  session.PressKey(VTERM_KEY_DOWN);
  session.PressKey(VTERM_KEY_LEFT);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(6, 12).fg == 14; })) << screen.All();

  EXPECT_TRUE(IdleFor(session.Pid(), kIdleSpan));

  ASSERT_EQ(RunCtl({"-C", directory, "set", "fgText=12", "fgHeading=9"}).status, 0);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 12; })) << screen.All();
  EXPECT_EQ(screen.At(6, 12).fg, 14) << screen.All();
  EXPECT_EQ(screen.At(1, 4).bg, 1) << screen.All();  // the headings still highlighted

  EXPECT_TRUE(IdleFor(session.Pid(), kIdleSpan)) << "after the change";

  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_EQ(Get(directory, "fgText"), "12\n");
  EXPECT_EQ(Get(directory, "fgHeading"), "14\n");
}

// chvoxctl changes settings while the editor runs: before its load, on the
// menu and on each of the four screens; the person changes one colour. The
// editor's save keeps every one of chvoxctl's changes and its own.
TEST(Ctl, ChangesMadeWhileTheEditorRunsSurviveItsSave) {
  ScratchDirectory dir;
  const std::string directory = dir.path().string();
  WriteFile(dir / kSettingsFile, Record().bytes());
  ASSERT_EQ(RunCtl({"-C", directory, "set", "fgLine=1"}).status, 0);

  Session session(Options(dir));
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  ASSERT_EQ(RunCtl({"-C", directory, "set", "moreMessage=set while the editor ran"}).status, 0);
  const std::array<std::string, 4> onScreen{"outputPath=D:\\NEWS\\", "separator=-----", "fgDate=2", "bgBox=3"};
  for (size_t i = 0; i < kScreens.size(); ++i) {
    ASSERT_TRUE(OpenScreen(session, kScreens[i])) << screen.All();
    ASSERT_EQ(RunCtl({"-C", directory, "set", onScreen[i]}).status, 0);
    if (i == 2) {  // the text colours: Right raises the bulletin text's colour to 14
      session.PressKey(VTERM_KEY_RIGHT);
      ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 14; })) << screen.All();
    }
    session.PressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  }
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));

  EXPECT_EQ(Get(directory, "fgLine"), "1\n");
  EXPECT_EQ(Get(directory, "moreMessage"), "set while the editor ran\n");
  EXPECT_EQ(Get(directory, "outputPath"), "D:\\NEWS\\\n");
  EXPECT_EQ(Get(directory, "separator"), "-----\n");
  EXPECT_EQ(Get(directory, "fgDate"), "2\n");
  EXPECT_EQ(Get(directory, "bgBox"), "3\n");
  EXPECT_EQ(Get(directory, "fgText"), "14\n");
  EXPECT_EQ(RunCtl({"-C", directory, "check"}).status, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The session raises the bulletin text's colour to 14 on the text colours
// screen and is back on the menu, its save one Escape away.
::testing::AssertionResult RaiseTheTextColour(Session& session) {
  if (!WaitForMenu(session)) return ::testing::AssertionFailure() << "no menu";
  if (!OpenScreen(session, kScreens[2])) return ::testing::AssertionFailure() << "no text colours screen";
  session.PressKey(VTERM_KEY_RIGHT);
  if (!session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 14; }))
    return ::testing::AssertionFailure() << "the colour did not change";
  session.PressKey(VTERM_KEY_ESCAPE);
  if (!WaitForMenu(session)) return ::testing::AssertionFailure() << "no menu after the screen";
  return ::testing::AssertionSuccess();
}

// Another process holds the file's lock when Escape is pressed on the menu:
// the editor waits without writing, says so after a second, and then saves
// once the lock is let go, or quits unsaved on Ctrl-\.
TEST(Ctl, TheEditorsSaveWaitsForAHeldLockAndSaysSo) {
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "Ctrl-\\" : "let go");
    ScratchDirectory dir;
    WriteFile(dir / kSettingsFile, Record().bytes());
    Session session(Options(dir));
    const Screen& screen = session.screen();
    ASSERT_TRUE(RaiseTheTextColour(session)) << screen.All() << session.StandardError();

    const int held = open((dir / kSettingsFile).c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
    session.PressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(session.WaitForText(1, 12, " Another program is writing CHVOX.CFG: waiting to save..."))
        << screen.All();
    EXPECT_TRUE(session.Running());
    EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
    if (quit) {
      session.SendBytes("\x1c");
      EXPECT_TRUE(ExitsWith(session, 255));
      close(held);
      EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
    } else {
      close(held);
      EXPECT_TRUE(ExitsWith(session, 0));
      EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().Word(field::kFgText, 14).bytes()));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

// On a file system without locks (here every flock fails with ENOLCK, as on
// an NFSv3 mount without a lock manager) the editor's save takes the lock
// file beside CHVOX.CFG. Another writer's is waited for as a held lock, the
// notice naming it and its writer; where no lock can be taken at all (no
// file locks, and a directory the user may not write), the notice says why at
// once and the save tries again each second. Once the lock file is gone, or
// the directory may be written, the save goes ahead; Ctrl-\\ quits unsaved
// meanwhile.
TEST(Ctl, TheEditorsSaveWhereTheFileSystemHasNoLocksWaitsAndSaysWhy) {
  std::array<char, 256> host{};
  ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
  const std::string holder = std::string(host.data()) + " " + std::to_string(getpid()) + "\n";
  const char* lock = "CHVOX.CFG.lock";
  struct Case {
    const char* name;
    bool asNobody;  // in a directory only root may write
    std::vector<std::pair<int, std::string>> notice;
  };
  const Case cases[] = {
      {"AnotherWritersLockFile",
       false,
       {{12, " Another program is writing CHVOX.CFG: waiting to save..."},
        {13, " Its lock file: CHVOX.CFG.lock (process " + std::to_string(getpid()) + " on " + host.data() + ")"},
        {14, " (Remove it if no program is writing; Ctrl-\\ quits without saving)"}}},
      {"NoLockAtAll",
       true,
       {{12, " CHVOX.CFG cannot be locked for the save: trying again each second..."},
        {13, " The file system has no file locks (No locks available), and the lock file"},
        {14, " CHVOX.CFG.lock cannot be made (Permission denied)."},
        {15, " (Ctrl-\\ quits without saving)"}}},
  };
  for (const Case& c : cases) {
    for (const bool quit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (quit ? " Ctrl-\\" : " let go"));
      if (c.asNobody && geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
      ScratchDirectory dir;
      WriteFile(dir / kSettingsFile, Record().bytes());
      LaunchOptions options = Options(dir);
      options.environment = {std::string("LD_PRELOAD=") + NO_LOCKS_PRELOAD, "ASAN_OPTIONS=verify_asan_link_order=0"};
      if (c.asNobody) {
        ASSERT_EQ(chmod((dir / kSettingsFile).c_str(), 0666), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        options.user = 65534;
      }
      Session session(options);
      const Screen& screen = session.screen();
      ASSERT_TRUE(RaiseTheTextColour(session)) << screen.All() << session.StandardError();
      if (!c.asNobody) WriteFile(dir / lock, Bytes(holder.begin(), holder.end()));
      session.PressKey(VTERM_KEY_ESCAPE);
      ASSERT_TRUE(session.WaitForText(1, c.notice.back().first, c.notice.back().second)) << screen.All();
      for (const auto& [row, text] : c.notice)
        EXPECT_EQ(screen.Text(1, row, static_cast<int>(text.size())), text) << screen.All();
      EXPECT_TRUE(session.Running());
      EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
      if (quit) {
        session.SendBytes("\x1c");
        EXPECT_TRUE(ExitsWith(session, 255));
        EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
        // Another writer's lock file is not the editor's to remove.
        EXPECT_EQ(std::filesystem::exists(dir / lock), !c.asNobody);
        std::filesystem::remove(dir / lock);
      } else {
        std::filesystem::remove(dir / lock);
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        EXPECT_TRUE(ExitsWith(session, 0));
        EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().Word(field::kFgText, 14).bytes()));
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
  }
}

// Runs `script` in sh, in the background; the result is its process.
pid_t Start(const std::string& script) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// A soak through the real programs: three editors, each changing a colour of
// its own, and ten chains of 30 chvoxctl sets each (300 in all) on settings no
// editor changes, the editors' saves in the middle of the chains. Every change
// stands (the last set of each chain), the record is whole, and nothing is
// left beside CHVOX.CFG.
TEST(Ctl, ASoakOfEditorsAndChvoxctlsLosesNothing) {
  ScratchDirectory dir;
  const std::string directory = dir.path().string();
  WriteFile(dir / kSettingsFile, Record().bytes());
  struct Editor {
    size_t screen;
    bool down;  // the second item instead of the first
    std::string setting;
    std::string value;
  };
  const std::vector<Editor> editors{
      {2, false, "fgText", "14\n"}, {3, false, "bgText", "1\n"}, {3, true, "bgHeading", "1\n"}};
  std::vector<std::unique_ptr<Session>> sessions;
  for (const Editor& e : editors) {
    sessions.push_back(std::make_unique<Session>(Options(dir)));
    Session& session = *sessions.back();
    ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
    ASSERT_TRUE(OpenScreen(session, kScreens[e.screen])) << session.screen().All();
    if (e.down) session.PressKey(VTERM_KEY_DOWN);
    session.PressKey(VTERM_KEY_RIGHT);
    session.PressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  }
  // Each chain sets one setting 30 times in turn, so its last value is known.
  const std::vector<std::string> chained{"fgDate", "fgBox",          "fgMore",          "fgLine",    "fgHeading",
                                         "bgMore", "rowsBeforeMore", "continueMessage", "separator", "outputPath"};
  const auto value = [](const std::string& setting, int i) {
    if (setting.starts_with("fg")) return std::to_string(i % 16);
    if (setting.starts_with("bg")) return std::to_string(i % 8);
    if (setting == "rowsBeforeMore") return std::to_string(100 + i);
    return setting + "-" + std::to_string(i);
  };
  std::vector<pid_t> chains;
  for (const std::string& setting : chained) {
    std::string script;
    for (int i = 1; i <= 30; ++i) {
      script += std::string(CHVOXCTL_BINARY) + " -C '" + directory + "' set " + setting + "=" + value(setting, i) +
                " || exit 1\n";
    }
    chains.push_back(Start(script));
  }
  for (const auto& session : sessions) session->PressKey(VTERM_KEY_ESCAPE);
  for (const pid_t pid : chains) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (const auto& session : sessions) EXPECT_TRUE(ExitsWith(*session, 0));

  for (const Editor& e : editors) EXPECT_EQ(Get(directory, e.setting), e.value) << e.setting;
  for (const std::string& setting : chained) EXPECT_EQ(Get(directory, setting), value(setting, 30) + "\n") << setting;
  EXPECT_EQ(RunCtl({"-C", directory, "check"}).status, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace chvox::e2e
