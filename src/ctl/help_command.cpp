// help: the general help, or one command's, as --help gives them.
#include "ctl/command_runs.h"
#include "ctl/command_table.h"
#include "ctl/help.h"
#include "ctl/messages.h"

namespace chvox::ctl {

Status RunHelp(Context& c) {
  if (c.call.operands.empty()) {
    GeneralHelp(c.env.output);
    return Status::kOk;
  }
  const std::string& name = c.call.operands.front();
  const Command* command = FindCommand(name);
  if (command == nullptr) return Usage(c.env, "help: " + UnknownCommand(name) + " (chvoxctl --help lists them)");
  CommandHelp(c.env.output, *command);
  return Status::kOk;
}

}  // namespace chvox::ctl
