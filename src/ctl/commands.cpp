/*
 * Parses the arguments, calls the run of the command they name, and turns the status it ends with
 * into the process's exit code.
 */
#include "ctl/commands.h"

#include <ostream>

#include "ctl/command_line.h"

namespace chvox::ctl {

Status RunCtl(const std::vector<std::string>& arguments, Environment& env) {
  return ParseCommandLine(arguments, env).Then([&env](const CommandLine& line) {
    Context context{env, line.call};
    return line.command->run(context);
  });
}

int ExitStatus(Status status, std::ostream& output, std::ostream& error) {
  // Buffered output may fail only when flushed, so the stream is tested afterwards.
  output.flush();
  if (!output) {
    error << "chvoxctl: cannot write to standard output\n";
    return static_cast<int>(Status::kFileError);
  }
  return static_cast<int>(status);
}

}  // namespace chvox::ctl
