// Which pager list's output goes through, from the terminal, --no-pager and
// the environment.
#include "ctl/pager_choice.h"

#include <gtest/gtest.h>

namespace chvox::ctl {
namespace {

struct PagerCase {
  const char* what;
  bool terminal;
  bool noPager;
  // PAGER first, then LESS. An unset variable and an empty one are different inputs: with PAGER
  // unset the system's pager runs, with PAGER empty none does.
  PagerVariables variables;
  // The words to run, then the variables to add to the pager's environment; nullopt where the
  // output is not paged.
  std::optional<PagerCommand> command;
};

TEST(ChoosePager, AsGitDoes) {
  const std::optional<std::string> unset;
  // LESS=FRX is expected only while LESS is unset: a user's "-M", or even "", leaves the second
  // list empty.
  const PagerCommand systemPager{{"pager"}, {"LESS=FRX"}};
  const PagerCase cases[] = {
      {"the system's pager", true, false, {unset, unset}, systemPager},
      {"never to a pipe or a file", false, false, {unset, unset}, std::nullopt},
      {"never to a pipe, whatever PAGER says", false, false, {"less", unset}, std::nullopt},
      {"--no-pager", true, true, {"less", unset}, std::nullopt},
      {"PAGER through the shell, as typed",
       true,
       false,
       {"less -S; echo \"$x\"", unset},
       PagerCommand{{"/bin/sh", "-c", "less -S; echo \"$x\""}, {"LESS=FRX"}}},
      {"LESS as the user set it", true, false, {"less", "-M"}, PagerCommand{{"/bin/sh", "-c", "less"}, {}}},
      {"an empty LESS is set too", true, false, {unset, ""}, PagerCommand{{"pager"}, {}}},
      {"an empty PAGER asks for none", true, false, {"", unset}, std::nullopt},
      {"so does cat", true, false, {"cat", unset}, std::nullopt},
      {"cat with options is a pager",
       true,
       false,
       {"cat -v", unset},
       PagerCommand{{"/bin/sh", "-c", "cat -v"}, {"LESS=FRX"}}},
  };
  for (const PagerCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A row with nullopt passes only if no command comes back; the others must match in both words
    // and added variables.
    EXPECT_EQ(ChoosePager(c.terminal, c.noPager, c.variables), c.command);
  }
}

}  // namespace
}  // namespace chvox::ctl
