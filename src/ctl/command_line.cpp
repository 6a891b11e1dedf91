/*
 * Turns the arguments into a command and its invocation in two passes. ParseGlobal takes the
 * options before the command and leaves the command's name as the first operand; ParseCommand then
 * runs getopt_long over the rest, with only the options that command's table row allows.
 * ParseCommandLine joins the two and fills in the settings file's path last, once the command is
 * known. A step that prints help or refuses the arguments returns a Status in place of a value,
 * which ends the run.
 */
#include "ctl/command_line.h"

#include <getopt.h>

#include <ostream>
#include <span>
#include <string_view>

#include "cli/file_options.h"
#include "cli/option_words.h"
#include "ctl/help.h"
#include "ctl/messages.h"
#include "path/path.h"

namespace chvox::ctl {
namespace {

// The options before the command: -C and -f, --help and --version, as
// chvoxcfg takes them too.
Result<FileOptions> ParseGlobal(const std::vector<std::string>& arguments, Environment& env) {
  FileOptions global = ReadFileOptions("chvoxctl", arguments, OptionOrder::kBeforeOperands);
  switch (global.asked) {
    case FileOptions::Asked::kRun:
      break;
    case FileOptions::Asked::kHelp:
      GeneralHelp(env.output);
      return Status::kOk;
    case FileOptions::Asked::kVersion:
      VersionText(env.output);
      return Status::kOk;
    case FileOptions::Asked::kRefused:
      return Usage(env, global.refusal);
  }
  // ParseCommandLine takes the first operand without asking, so an empty list has to stop here.
  if (global.operands.empty()) return Usage(env, "no command given (chvoxctl --help lists them)");
  return global;
}

// getopt_long's number for the long form of kFlagOptions[i]: past every
// letter, so that a short option's letter is its own number.
constexpr int kLongFlagBase = 256;

// The flag getopt_long's `result` stands for, by its letter or its long
// form's number; 0 for none.
unsigned FlagOf(int result) {
  // --dry-run is entry 4 and arrives as 260, while -n arrives as its own letter; both give
  // kDryRun. getopt_long's '?' and ':' for refused options match no entry and so give 0.
  for (size_t i = 0; i < kFlagOptions.size(); ++i) {
    const FlagOption& f = kFlagOptions[i];
    if (result == kLongFlagBase + static_cast<int>(i) || (f.letter != 0 && result == f.letter)) return f.flag;
  }
  return 0;
}

Result<Invocation> ParseCommand(const Command& command, std::span<const std::string> arguments, Environment& env) {
  Argv argv(command.name, arguments);
  std::vector<option> longOptions;
  // ':' first: a missing value is told apart from an unknown option. '-'
  // alone is an operand (load's standard input), never an option.
  std::string letters = ":h";
  for (size_t i = 0; i < kFlagOptions.size(); ++i) {
    const FlagOption& f = kFlagOptions[i];
    // An option the command does not take is never registered, so getopt_long reports it as
    // unknown, just like a misspelt one.
    if ((command.flags & f.flag) == 0) continue;
    longOptions.push_back({f.name, no_argument, nullptr, kLongFlagBase + static_cast<int>(i)});
    if (f.letter != 0) letters += f.letter;
  }
  longOptions.push_back({"help", no_argument, nullptr, 'h'});
  // getopt_long finds the end of the array by this all-zero entry.
  longOptions.push_back({nullptr, 0, nullptr, 0});
  Invocation call;
  // getopt keeps its position in globals. With glibc, 0 makes it start afresh, which matters when
  // one process parses more than one command line; opterr at 0 keeps it from printing its own
  // messages, so that errors go through Usage.
  optind = 0;
  opterr = 0;
  for (int c = 0; (c = getopt_long(argv.Count(), argv.Get(), letters.c_str(), longOptions.data(), nullptr)) != -1;) {
    // Options are handled in order, so help wins over whatever follows it: "list --help --bogus"
    // prints the help, "list --bogus --help" is refused.
    if (c == 'h') {
      CommandHelp(env.output, command);
      return Status::kOk;
    }
    const unsigned flag = FlagOf(c);
    if (flag == 0) {
      return Usage(env, std::string(command.name) + ": " + RefusedOption(argv.Get(), c, longOptions) + " (chvoxctl " +
                            std::string(command.name) + " --help lists them)");
    }
    call.flags |= flag;
  }
  for (int i = optind; i < argv.Count(); ++i) call.operands.emplace_back(argv.Get()[i]);
  // The message can name list outright, as its row is the only one with kNames.
  if (call.Has(kJson) && call.Has(kNames)) return Usage(env, "list: --json and --names do not go together");
  if (call.operands.size() < command.minOperands) {
    return Usage(
        env, std::string(command.name) + ": missing arguments (usage: chvoxctl " + std::string(command.synopsis) + ")");
  }
  // The operand at index maxOperands is the first one too many: load takes one, so "load a b"
  // names b.
  if (call.operands.size() > command.maxOperands) {
    return Usage(env, std::string(command.name) + ": unexpected argument '" +
                          Printable(call.operands[command.maxOperands]) + "'");
  }
  return call;
}

}  // namespace

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, Environment& env) {
  return ParseGlobal(arguments, env).Then([&](const FileOptions& global) -> Result<CommandLine> {
    const std::string& name = global.operands.front();
    const Command* command = FindCommand(name);
    if (command == nullptr) return Usage(env, UnknownCommand(name) + " (chvoxctl --help lists them)");
    return ParseCommand(*command, std::span(global.operands).subspan(1), env)
        .Then([&](Invocation call) -> Result<CommandLine> {
          // Checked after the command's own options, so "-f - set --help" still prints help.
          // Reading commands may take standard input, and then no absolute path is set.
          const bool standardInput = global.file == kStandardInput;
          if (standardInput && command->writes) {
            return Usage(env, std::string(command->name) + ": -f - reads standard input; a change needs a file");
          }
          call.path = standardInput ? std::string(kStandardInput) : global.Path();
          if (!standardInput) call.absolutePath = AbsolutePath(env.workingDirectory, call.path);
          return CommandLine{command, std::move(call)};
        });
  });
}

}  // namespace chvox::ctl
