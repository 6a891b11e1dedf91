#include "ctl/pager_choice.h"

namespace chvox::ctl {
namespace {

// The shell that runs $PAGER, by its path: a program named sh earlier on the
// PATH is not asked.
constexpr const char* kShell = "/bin/sh";
// Debian's name for the pager the system administrator chose.
constexpr const char* kSystemPager = "pager";
// Leave at once when the text fits the screen, pass colours through, leave
// the text on the screen at the end.
constexpr const char* kLessOptions = "LESS=FRX";

}  // namespace

std::optional<PagerCommand> ChoosePager(bool outputIsTerminal, bool noPager, const PagerVariables& variables) {
  if (!outputIsTerminal || noPager) return std::nullopt;
  if (variables.pager && (variables.pager->empty() || *variables.pager == "cat")) return std::nullopt;
  PagerCommand command;
  // $PAGER is a command line of the user's, "less -S" or a pipeline, so the
  // shell reads it, as it would from the user; nothing of ours joins it.
  command.arguments = variables.pager ? std::vector<std::string>{kShell, "-c", *variables.pager}
                                      : std::vector<std::string>{kSystemPager};
  if (!variables.less) command.environment.emplace_back(kLessOptions);
  return command;
}

}  // namespace chvox::ctl
