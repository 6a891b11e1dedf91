#pragma once
// chvoxctl's texts for --help and --version, on standard output.
#include <iosfwd>

#include "ctl/command_table.h"

namespace chvox::ctl {

// The options before the command, and a line for each command.
void GeneralHelp(std::ostream& out);
// One command's synopsis, summary and options.
void CommandHelp(std::ostream& out, const Command& command);
void VersionText(std::ostream& out);

}  // namespace chvox::ctl
