// list through the pager, with the real binary on a pseudo-terminal: which
// pager runs, with what in its environment, that chvoxctl waits for it and
// leaves Ctrl-C to it, and that nothing is paged on a pipe.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ctl/ctl_fixture.h"
#include "settings/record_fixture.h"

namespace chvox::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A variable set to a value, or unset (nullopt).
struct Variable {
  const char* name;
  std::optional<std::string> value;
};

struct Finished {
  int status = -1;     // the exit status, or 128 and the signal
  std::string output;  // what reached the terminal, or the pipe
};

// A terminal's worth of wait for an end a fault alone would put off.
constexpr std::chrono::seconds kBound{20};

// Everything the child writes, until it closes its end (EIO on a
// pseudo-terminal's master once the last writer has gone).
std::string ReadToTheEnd(int fd) {
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char chunk[4096];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    output.append(chunk, static_cast<size_t>(got));
  }
  return output;
}

int Reaped(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

[[noreturn]] void Exec(const std::vector<std::string>& arguments, const std::vector<Variable>& variables) {
  for (const Variable& v : variables) {
    if (v.value) {
      setenv(v.name, v.value->c_str(), 1);
    } else {
      unsetenv(v.name);
    }
  }
  std::vector<std::string> words{CHVOXCTL_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// chvoxctl with a pseudo-terminal of 80 x 25 as its standard input, output
// and error.
Finished OnATerminal(const std::vector<std::string>& arguments, const std::vector<Variable>& variables) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) Exec(arguments, variables);
  if (pid < 0) return {};
  Finished finished;
  finished.output = ReadToTheEnd(master);
  finished.status = Reaped(pid);
  close(master);
  return finished;
}

// The same with standard output a pipe.
Finished OnAPipe(const std::vector<std::string>& arguments, const std::vector<Variable>& variables) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe[1], STDOUT_FILENO);
    close(pipe[0]);
    close(pipe[1]);
    Exec(arguments, variables);
  }
  close(pipe[1]);
  Finished finished;
  finished.output = ReadToTheEnd(pipe[0]);
  finished.status = Reaped(pid);
  close(pipe[0]);
  return finished;
}

std::optional<std::string> Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A terminal turns each line feed into CR LF.
std::string AsOnTheTerminal(std::string text) {
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
  return text;
}

class CtlPager : public ::testing::Test {
 protected:
  void SetUp() override {
    ctl_.Write(FirstRunBytes());
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(noPager_);
    // The system's pager, a stand-in that records as $PAGER's does.
    std::ofstream(bin_ / "pager") << "#!/bin/sh\n" << kRecorder << "\n";
    std::filesystem::permissions(bin_ / "pager", std::filesystem::perms::owner_all);
  }

  // Runs `list ...` in the scratch directory with these variables besides
  // RECORD and PATH (the stand-in `pager` first).
  std::vector<Variable> With(std::vector<Variable> variables, bool systemPager = true) const {
    const std::string path = (systemPager ? bin_ : noPager_).string() + ":/usr/bin:/bin";
    variables.push_back({"RECORD", record_.string()});
    variables.push_back({"PATH", systemPager ? path : noPager_.string()});
    return variables;
  }
  std::vector<std::string> List(std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments{"-C", ctl_.Directory().string(), "list"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
  std::optional<std::string> Paged() const { return Contents(record_); }
  std::optional<std::string> PagersLess() const { return Contents(record_.string() + ".less"); }

  // What the pager got on its standard input, and its LESS, each in a file.
  static constexpr const char* kRecorder = R"(cat > "$RECORD"; printf %s "${LESS-unset}" > "$RECORD.less")";

  CtlFixture ctl_;
  std::filesystem::path bin_ = ctl_.Directory() / "bin";
  std::filesystem::path noPager_ = ctl_.Directory() / "no-pager";
  std::filesystem::path record_ = ctl_.Directory() / "paged";
};

struct PagerCase {
  const char* what;
  std::vector<std::string> options;  // after list
  std::vector<Variable> variables;
  bool systemPager;  // the stand-in `pager` on the PATH
  bool paged;        // else on the terminal
  const char* less;  // the pager's LESS
};

TEST_F(CtlPager, ListOnATerminalGoesThroughThePagerAsGitChoosesIt) {
  const std::optional<std::string> unset;
  const std::string recorder = kRecorder;
  const PagerCase cases[] = {
      {"PAGER, run by the shell", {}, {{"PAGER", recorder}, {"LESS", unset}}, true, true, "FRX"},
      {"LESS as the user set it", {}, {{"PAGER", recorder}, {"LESS", "-M"}}, true, true, "-M"},
      {"the system's pager without PAGER", {}, {{"PAGER", unset}, {"LESS", unset}}, true, true, "FRX"},
      {"--no-pager", {"--no-pager"}, {{"PAGER", recorder}}, true, false, nullptr},
      {"no pager on the PATH", {}, {{"PAGER", unset}}, false, false, nullptr},
      {"PAGER empty", {}, {{"PAGER", ""}}, true, false, nullptr},
      {"PAGER cat", {}, {{"PAGER", "cat"}}, true, false, nullptr},
      {"PAGER the shell cannot find", {}, {{"PAGER", "no-such-pager-of-ours"}}, true, false, nullptr},
  };
  const std::string listed = ctl_.Run({"list"}, "", 80).out;
  for (const PagerCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(record_);
    const Finished run = OnATerminal(List(c.options), With(c.variables, c.systemPager));
    EXPECT_EQ(run.status, 0) << run.output;
    if (c.paged) {
      EXPECT_EQ(Paged(), listed);
      EXPECT_EQ(PagersLess(), c.less);
      EXPECT_THAT(run.output, Not(HasSubstr("MEANING")));
    } else {
      EXPECT_EQ(Paged(), std::nullopt);
      EXPECT_THAT(run.output, HasSubstr(AsOnTheTerminal(listed)));
    }
  }
  // The shell said why, before the list.
  const Finished notFound = OnATerminal(List(), With({{"PAGER", "no-such-pager-of-ours"}}));
  EXPECT_THAT(notFound.output, HasSubstr("no-such-pager-of-ours: not found"));
}

TEST_F(CtlPager, EveryFormOfListIsPagedAndNothingOnAPipe) {
  const std::vector<Variable> variables = With({{"PAGER", kRecorder}});
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--json"}, {"--names"}}) {
    SCOPED_TRACE(options[0]);
    std::filesystem::remove(record_);
    const Finished run = OnATerminal(List(options), variables);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Paged(), ctl_.Run({"list", options[0]}).out);
  }
  std::filesystem::remove(record_);
  const Finished piped = OnAPipe(List(), variables);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.output, ctl_.Run({"list"}).out);
  EXPECT_EQ(Paged(), std::nullopt);
}

// chvoxctl ends once the pager has: the shell's prompt never comes while
// the pager still holds the terminal. Ctrl-C while it pages is the pager's
// to take (less takes it to stop a search), not a reason for chvoxctl to
// end under it.
TEST_F(CtlPager, WaitsForThePagerAndLeavesCtrlCToIt) {
  const Finished waited =
      OnATerminal(List(), With({{"PAGER", R"(cat > /dev/null; sleep 0.3; echo done > "$RECORD")"}}));
  EXPECT_EQ(waited.status, 0);
  EXPECT_EQ(Paged(), "done\n");

  std::filesystem::remove(record_);
  const Finished interrupted =
      OnATerminal(List(), With({{"PAGER", R"(kill -INT $PPID; kill -QUIT $PPID; cat > "$RECORD")"}}));
  EXPECT_EQ(interrupted.status, 0) << interrupted.output;
  EXPECT_TRUE(Paged().has_value());
}

// The pager's command line is the user's $PAGER alone: a directory's name
// never reaches a shell.
TEST_F(CtlPager, NoNameOfAFileReachesTheShell) {
  const std::filesystem::path hostile = ctl_.Directory() / "$(touch pwned);`touch pwned`";
  std::filesystem::create_directory(hostile);
  std::filesystem::copy_file(ctl_.File(), hostile / "CHVOX.CFG");
  const Finished run = OnATerminal({"-C", hostile.string(), "list"}, With({{"PAGER", kRecorder}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Paged().has_value());
  EXPECT_FALSE(std::filesystem::exists(ctl_.Directory() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

}  // namespace
}  // namespace chvox::test
