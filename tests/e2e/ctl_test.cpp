// chvoxctl and the editor on one file: what chvoxctl sets, chvoxcfg shows on
// its screens, and what the editor saves, chvoxctl reads back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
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

}  // namespace
}  // namespace chvox::e2e
