/*
 * Holds the command table and the lookups over it. The parser finds a row by name, checks options
 * and operand counts against it, and the run is then called through the row's function pointer, so
 * adding a row is enough to make a command reachable. The table is constant and lives as long as
 * the program, which is why pointers, spans and views into it can be handed out freely.
 */
#include "ctl/command_table.h"

#include <cstdint>
#include <vector>

#include "ctl/command_runs.h"
#include "ctl/nearest_name.h"

namespace chvox::ctl {
namespace {

// The options of the commands that change the file.
constexpr unsigned kChangeFlags = kJson | kVerbose | kDryRun | kBackup;

// After the three texts, each row gives the accepted flags, whether the command writes, the least
// and most operands, and the run. SIZE_MAX means no upper limit. diff has writes false because it
// only compares, so it may read the settings file from standard input, which set, load and reset
// may not.
constexpr std::array kCommands{
    Command{"list", "list [--json | --names] [--no-pager]",
            "every setting, one a line: name, kind, first-run default, value, meaning; on a terminal through a pager",
            kJson | kNames | kNoPager, false, 0, 0, RunList},
    Command{"get", "get [--json] NAME...", "each value on a line of its own", kJson, false, 1, SIZE_MAX, RunGet},
    Command{"set", "set [-v | -n] [--json] [--backup] (NAME=VALUE... | NAME VALUE)",
            "change settings; every value is checked before anything is written", kChangeFlags, true, 1, SIZE_MAX,
            RunSet},
    Command{"dump", "dump", "the whole record as a TOML document", 0, false, 0, 0, RunDump},
    Command{"load", "load [-v | -n] [--json] [--backup] [FILE | -]",
            "set what a TOML document (standard input without FILE) gives", kChangeFlags, true, 0, 1, RunLoad},
    Command{"check", "check [--json]", "find damage; exit status 1 when there is any", kJson, false, 0, 0, RunCheck},
    Command{"reset", "reset [--recovery] [-v | -n] [--json] [--backup]",
            "the first-run defaults, or with --recovery the recovery set", kRecovery | kChangeFlags, true, 0, 0,
            RunReset},
    Command{"diff", "diff [--json] [--record] [FILE | -]",
            "what load would change, or with --record how FILE differs; status 1 when anything does", kJson | kRecord,
            false, 0, 1, RunDiff},
    Command{"help", "help [COMMAND]", "this list, or what COMMAND --help tells of one command", 0, false, 0, 1,
            RunHelp},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

// The match is exact, with no abbreviations and no folding of case; a near miss gets null and is
// left to UnknownCommand for a suggestion.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string UnknownCommand(std::string_view name) {
  std::vector<std::string_view> names;
  names.reserve(kCommands.size());
  for (const Command& command : kCommands) names.push_back(command.name);
  return "unknown command '" + std::string(name) + "'" + DidYouMean(NearestNames(name, names));
}

}  // namespace chvox::ctl
