#include "ctl/commands.h"

#include "ctl/command_line.h"

namespace chvox::ctl {

Status RunCtl(const std::vector<std::string>& arguments, Environment& env) {
  return ParseCommandLine(arguments, env).Then([&env](const CommandLine& line) {
    Context context{env, line.call};
    return line.command->run(context);
  });
}

}  // namespace chvox::ctl
