#include "ctl/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <span>
#include <string_view>

#include "ctl/help.h"
#include "ctl/messages.h"
#include "posix/path.h"
#include "settings/store/file_record.h"

namespace chvox::ctl {
namespace {

// getopt_long takes a writable argv; these strings stay alive for its run.
class Argv {
 public:
  Argv(std::string_view program, std::span<const std::string> arguments) {
    strings_.emplace_back(program);
    strings_.insert(strings_.end(), arguments.begin(), arguments.end());
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  int Count() const { return static_cast<int>(strings_.size()); }
  char** Get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// What is wrong with the option getopt_long just refused (`result` '?' or
// ':'), naming it as the user wrote it: getopt's optopt is a long option's
// internal number, and for a letter in a cluster the word is not yet passed.
std::string RefusedOption(char** argv, int result, std::span<const option> longOptions) {
  const std::string_view word = optind > 0 ? argv[optind - 1] : "";
  const bool isLong = word.starts_with("--") &&
                      (optopt == 0 || std::any_of(longOptions.begin(), longOptions.end(), [](const option& o) {
                         return o.name != nullptr && o.val == optopt;
                       }));
  if (!isLong) {
    const std::string letter = Printable(std::string{'-', static_cast<char>(optopt)});
    return result == ':' ? "option '" + letter + "' needs a value" : "unknown option '" + letter + "'";
  }
  const std::string name = Printable(word.substr(0, word.find('=')));
  if (result == ':') return "option '" + name + "' needs a value";
  if (optopt != 0) return "option '" + name + "' takes no value";
  return "unknown option '" + Printable(word) + "'";
}

constexpr int kVersion = 256;

// The options before the command.
struct Global {
  std::string directory;
  std::string file = kSettingsFileName;
  size_t commandAt = 0;  // index of the command in the arguments
};

Result<Global> ParseGlobal(const std::vector<std::string>& arguments, Environment& env) {
  Argv argv("chvoxctl", arguments);
  const std::array<option, 5> longOptions{{{"directory", required_argument, nullptr, 'C'},
                                           {"file", required_argument, nullptr, 'f'},
                                           {"help", no_argument, nullptr, 'h'},
                                           {"version", no_argument, nullptr, kVersion},
                                           {nullptr, 0, nullptr, 0}}};
  Global global;
  optind = 0;  // glibc starts afresh, for the tests' many runs in one process
  opterr = 0;
  for (int c = 0; (c = getopt_long(argv.Count(), argv.Get(), "+:C:f:h", longOptions.data(), nullptr)) != -1;) {
    switch (c) {
      case 'C':
        // Each -C is taken relative to the one before, and -C "" changes nothing.
        if (*optarg != '\0') global.directory = JoinPath(global.directory, optarg);
        break;
      case 'f':
        if (*optarg == '\0') return Usage(env, "option '-f' needs a file name, not an empty one");
        global.file = optarg;
        break;
      case 'h':
        GeneralHelp(env.output);
        return Status::kOk;
      case kVersion:
        VersionText(env.output);
        return Status::kOk;
      default:
        return Usage(env, RefusedOption(argv.Get(), c, longOptions) + " (chvoxctl --help lists them)");
    }
  }
  if (optind >= argv.Count()) return Usage(env, "no command given (chvoxctl --help lists them)");
  global.commandAt = static_cast<size_t>(optind - 1);
  return global;
}

Result<Invocation> ParseCommand(const Command& command, std::span<const std::string> arguments, Environment& env) {
  Argv argv(command.name, arguments);
  std::vector<option> longOptions;
  for (const FlagOption& f : kFlagOptions) {
    if ((command.flags & f.flag) != 0) longOptions.push_back({f.name, no_argument, nullptr, static_cast<int>(f.flag)});
  }
  longOptions.push_back({"help", no_argument, nullptr, 'h'});
  longOptions.push_back({nullptr, 0, nullptr, 0});
  Invocation call;
  optind = 0;
  opterr = 0;
  // '-' alone is an operand (load's standard input), never an option.
  for (int c = 0; (c = getopt_long(argv.Count(), argv.Get(), ":h", longOptions.data(), nullptr)) != -1;) {
    if (c == 'h') {
      CommandHelp(env.output, command);
      return Status::kOk;
    }
    if (c == '?' || c == ':') {
      return Usage(env, std::string(command.name) + ": " + RefusedOption(argv.Get(), c, longOptions) + " (chvoxctl " +
                            std::string(command.name) + " --help lists them)");
    }
    call.flags |= static_cast<unsigned>(c);
  }
  for (int i = optind; i < argv.Count(); ++i) call.operands.emplace_back(argv.Get()[i]);
  if (call.Has(kJson) && call.Has(kNames)) return Usage(env, "list: --json and --names do not go together");
  if (call.operands.size() < command.minOperands) {
    return Usage(
        env, std::string(command.name) + ": missing arguments (usage: chvoxctl " + std::string(command.synopsis) + ")");
  }
  if (call.operands.size() > command.maxOperands) {
    return Usage(env, std::string(command.name) + ": unexpected argument '" +
                          Printable(call.operands[command.maxOperands]) + "'");
  }
  return call;
}

}  // namespace

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, Environment& env) {
  return ParseGlobal(arguments, env).Then([&](const Global& global) -> Result<CommandLine> {
    const std::string& name = arguments[global.commandAt];
    const Command* command = FindCommand(name);
    if (command == nullptr) {
      return Usage(env, "unknown command '" + Printable(name) + "' (chvoxctl --help lists them)");
    }
    return ParseCommand(*command, std::span(arguments).subspan(global.commandAt + 1), env)
        .Then([&](Invocation call) -> Result<CommandLine> {
          if (global.file == kStandardInput && command->writes) {
            return Usage(env, std::string(command->name) + ": -f - reads standard input; a change needs a file");
          }
          call.path = global.file == kStandardInput ? global.file : JoinPath(global.directory, global.file);
          return CommandLine{command, std::move(call)};
        });
  });
}

}  // namespace chvox::ctl
