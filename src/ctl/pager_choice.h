#pragma once
// Which pager a long output goes through, as git chooses: none unless
// standard output is a terminal, none when asked for none; else $PAGER, the
// user's own command line, through the shell, or without it the system's
// `pager`; less told to leave a text that fits one screen at once.
#include <optional>
#include <string>
#include <vector>

namespace chvox::ctl {

// What the environment says of the pager.
struct PagerVariables {
  std::optional<std::string> pager;  // $PAGER
  std::optional<std::string> less;   // $LESS
};

struct PagerCommand {
  std::vector<std::string> arguments;    // the program (found on the PATH) and its arguments
  std::vector<std::string> environment;  // NAME=VALUE added to the pager's environment
  bool operator==(const PagerCommand&) const = default;
};

// None: the output goes to standard output as it is. An empty $PAGER, or
// "cat", asks for none.
std::optional<PagerCommand> ChoosePager(bool outputIsTerminal, bool noPager, const PagerVariables& variables);

}  // namespace chvox::ctl
