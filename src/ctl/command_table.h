#pragma once
// chvoxctl's commands and their options as data: what the command line
// accepts, what the help texts list, and which run each command is. A new
// command is a row here and a file of its own (ctl/command_runs.h).
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "ctl/invocation.h"

namespace chvox::ctl {

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  unsigned flags;  // the options it takes besides --help
  bool writes;     // set, load, reset: never on standard input
  size_t minOperands;
  size_t maxOperands;
  Status (*run)(Context&);
};

struct FlagOption {
  Flag flag;
  const char* name;
  char letter;  // the short option, as git's neighbours have it; 0 for none
  std::string_view help;
};

inline constexpr std::array kFlagOptions{
    FlagOption{kJson, "json", 0, "write JSON for tools"},
    FlagOption{kNames, "names", 0, "only the setting names, one a line (reads no file)"},
    FlagOption{kRecovery, "recovery", 0, "the recovery set instead of the first-run defaults"},
    FlagOption{kVerbose, "verbose", 'v', "a line for each setting changed: its old and its new value"},
    FlagOption{kDryRun, "dry-run", 'n', "the lines of --verbose for what would change; nothing is written"},
    FlagOption{kRecord, "record", 0, "FILE is another settings file, not a document"},
    FlagOption{kNoPager, "no-pager", 0, "to standard output, not through a pager, on a terminal too"},
    FlagOption{kBackup, "backup", 0,
               "before the change is written, keep a copy of the file as it was beside it, "
               "named CHVOX.CFG.YYYYMMDD-HHMMSS~ in local time; fail, writing nothing, where it cannot be made"},
};

// Every command, in the order the general help lists them.
std::span<const Command> Commands();
// The command of that name; null for none.
const Command* FindCommand(std::string_view name);
// "unknown command 'lst'; did you mean 'list'?" (ctl/nearest_name.h).
std::string UnknownCommand(std::string_view name);

}  // namespace chvox::ctl
