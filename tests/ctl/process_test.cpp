// chvoxctl as processes: many setting different settings of one file at the
// same moment, every change found afterwards, from a missing file (all race to
// make it) and from an existing one; and a save the system refuses.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ctl/ctl_fixture.h"
#include "settings/settings_table.h"

namespace chvox::test {
namespace {

// A value for each setting that differs from both default sets and from one
// round to the next.
std::string ValueFor(const Setting& s, int round) {
  switch (s.kind) {
    case SettingKind::kText:
      return s.capacity == 1 ? std::string(1, static_cast<char>('a' + round)) : "round " + std::to_string(round);
    case SettingKind::kYesNo:
      return round % 2 == 0 ? "yes" : "no";
    case SettingKind::kCount:
      return std::to_string(1000 + round);
    default:
      return std::to_string((s.firstRun.number + 1 + round) % (RangeOf(s.kind).max + 1));
  }
}

// Starts one child per argument list, all held back until every one has
// been forked, then let go together. Returns each exit status.
std::vector<int> RunAtOnce(const std::vector<std::vector<std::string>>& commands) {
  int gate[2];
  if (pipe(gate) != 0) return {};
  std::vector<pid_t> children;
  for (const auto& arguments : commands) {
    std::vector<char*> argv;
    std::string program = CHVOXCTL_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char byte = 0;
      while (read(gate[0], &byte, 1) < 0) {
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // end of file on the gate: every child goes
  std::vector<int> statuses;
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  return statuses;
}

TEST(CtlConcurrentSet, EveryChangeTakesEffect) {
  CtlFixture ctl;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    if (round == 3) std::filesystem::remove(ctl.File());  // once more from no file at all
    std::vector<std::vector<std::string>> commands;
    for (const Setting& s : kSettings) {
      commands.push_back({"-C", ctl.Directory().string(), "set", std::string(s.name) + "=" + ValueFor(s, round)});
    }
    const std::vector<int> statuses = RunAtOnce(commands);
    EXPECT_EQ(statuses, std::vector<int>(commands.size(), 0));
    for (const Setting& s : kSettings) {
      const CtlRun get = ctl.Run({"get", std::string(s.name)});
      EXPECT_EQ(get.out, ValueFor(s, round) + "\n") << s.name;
    }
    // Nothing is left behind: no temporary copies.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 1);
  }
}

// Under a file size limit smaller than the record, the save's write fails
// (SIGXFSZ ignored, so EFBIG) and is reported as a failed file operation;
// nothing is left behind.
TEST(CtlFileErrors, AWriteOverTheSizeLimitFailsAsAFileError) {
  CtlFixture ctl;
  int error[2];
  ASSERT_EQ(pipe(error), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    dup2(error[1], STDERR_FILENO);
    execl(CHVOXCTL_BINARY, CHVOXCTL_BINARY, "-C", ctl.Directory().c_str(), "reset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(error[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got = 0; (got = read(error[0], buffer, sizeof buffer)) > 0;) message.append(buffer, got);
  close(error[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ctl::Status::kFileError));
  EXPECT_EQ(message, "chvoxctl: " + ctl.File() + ": cannot write: File too large\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 0);
}

}  // namespace
}  // namespace chvox::test
