#pragma once
// chvoxctl's command line: the options before the command (-C, -f, --help,
// --version), the command, and its own options and operands, each checked
// against the command table (ctl/command_table.h).
#include <string>
#include <vector>

#include "ctl/command_table.h"
#include "ctl/result.h"

namespace chvox::ctl {

// A command line that names a command to run.
struct CommandLine {
  const Command* command;
  Invocation call;
};

// The command to run and its invocation; else the end of the run, with the
// usage error on standard error or the text --help or --version asked for
// on standard output. `arguments` without the program's name.
Result<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, Environment& env);

}  // namespace chvox::ctl
