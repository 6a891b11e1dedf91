/*
 * Turns command-line words into a FileOptions by running getopt_long over a writable copy of them.
 * Each pass of the loop either records a directory or file and goes on, or returns early with
 * help, version or a refusal marked. Operands are copied only once the options run out, so an
 * early return leaves them empty. getopt keeps its position in globals, so two readings must not
 * overlap.
 */
#include "cli/file_options.h"

#include <array>
#include <utility>

#include "cli/option_words.h"
#include "path/path.h"
#include "settings/store/settings_file.h"

namespace chvox {
namespace {

// Above any char value, so --version, which has no short form, cannot collide with an option
// letter.
constexpr int kVersion = 256;

FileOptions Refused(std::string refusal) {
  FileOptions refused;
  refused.asked = FileOptions::Asked::kRefused;
  refused.refusal = std::move(refusal);
  return refused;
}

}  // namespace

std::string FileOptions::InDirectory(std::string_view name) const { return JoinPath(directory, name); }

std::string FileOptions::Path() const { return InDirectory(file.value_or(kSettingsFileName)); }

FileOptions ReadFileOptions(std::string_view program, std::span<const std::string> arguments, OptionOrder order) {
  Argv argv(program, arguments);
  const std::array<option, 5> longOptions{{{"directory", required_argument, nullptr, 'C'},
                                           {"file", required_argument, nullptr, 'f'},
                                           {"help", no_argument, nullptr, 'h'},
                                           {"version", no_argument, nullptr, kVersion},
                                           {nullptr, 0, nullptr, 0}}};
  // The '+' ends the options at the first operand; the ':' makes a missing value come back as ':'
  // rather than '?'.
  const char* letters = order == OptionOrder::kBeforeOperands ? "+:C:f:h" : ":C:f:h";
  const std::string help = std::string(program) + " --help";
  FileOptions options;
  optind = 0;  // glibc starts afresh, for the tests' many runs in one process
  opterr = 0;
  for (int c = 0; (c = getopt_long(argv.Count(), argv.Get(), letters, longOptions.data(), nullptr)) != -1;) {
    switch (c) {
      case 'C':
        // Each -C is taken relative to the one before, and -C "" changes nothing.
        if (*optarg != '\0') options.directory = JoinPath(options.directory, optarg);
        break;
      case 'f':
        if (*optarg == '\0') return Refused("option '-f' needs a file name, not an empty one (see " + help + ")");
        options.file = optarg;
        break;
      case 'h':
        options.asked = FileOptions::Asked::kHelp;
        return options;
      case kVersion:
        options.asked = FileOptions::Asked::kVersion;
        return options;
      default:
        return Refused(RefusedOption(argv.Get(), c, longOptions) + " (" + help + " lists them)");
    }
  }
  // Under kAnywhere getopt_long has by now moved the operands behind the options, so all words
  // from optind on are operands.
  options.operands.assign(argv.Get() + optind, argv.Get() + argv.Count());
  return options;
}

}  // namespace chvox
