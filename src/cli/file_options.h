#pragma once
// The options both programs take to name the settings file: -C DIR (the file
// is CHVOX.CFG in DIR, each -C taken relative to the one before) and -f FILE
// (FILE in DIR); and --help (-h) and --version, which ask for a text instead
// of a run.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chvox {

enum class OptionOrder : uint8_t {
  kBeforeOperands,  // the options end at the first operand: chvoxctl's command
  kAnywhere,        // among the operands as well, as GNU programs take them
};

struct FileOptions {
  enum class Asked : uint8_t { kRun, kHelp, kVersion, kRefused };
  Asked asked = Asked::kRun;
  std::string refusal;                // kRefused: what is wrong, and where --help tells more
  std::string directory;              // the -C options joined: empty for the working directory
  std::optional<std::string> file;    // -f's FILE as given (the last -f); never empty
  std::vector<std::string> operands;  // the words that are not options, in their order

  // `name` in DIR, resolved from there as the shell would.
  std::string InDirectory(std::string_view name) const;
  // The settings file the options name: FILE, else CHVOX.CFG, in DIR.
  std::string Path() const;
};

// Reads `arguments` (without the program's name). The first --help or
// --version ends the reading; so does the first refusal, worded for
// `program`'s standard error. -C "" changes nothing; -f "" is refused.
FileOptions ReadFileOptions(std::string_view program, std::span<const std::string> arguments, OptionOrder order);

}  // namespace chvox
