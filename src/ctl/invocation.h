#pragma once
// One run of a command as the command line gave it, and what every step of
// the run is handed: the run and the environment it runs in.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/commands.h"
#include "text/printable.h"

namespace chvox::ctl {

// The options a command may take besides --help, one bit each.
enum Flag : unsigned {
  kJson = 1,
  kNames = 2,
  kRecovery = 4,
  kVerbose = 8,
  kDryRun = 16,
  kRecord = 32,
  kNoPager = 64,
  kBackup = 128,
};

// `-f -`: the record is read from standard input.
inline constexpr std::string_view kStandardInput = "-";

struct Invocation {
  std::string path;  // the settings file, or kStandardInput
  // The settings file from the root, its links as they are (AbsolutePath):
  // none for standard input, or a relative path where the working directory
  // has no name.
  std::optional<std::string> absolutePath;
  std::vector<std::string> operands;
  unsigned flags = 0;
  bool Has(Flag flag) const { return (flags & flag) != 0; }
  // The settings file as messages name it.
  std::string FileName() const { return path == kStandardInput ? "standard input" : Printable(path); }
};

struct Context {
  Environment& env;
  const Invocation& call;
};

}  // namespace chvox::ctl
