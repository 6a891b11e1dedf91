#include "app/command_line.h"

namespace chvox {

namespace {

constexpr std::string_view kUsage =
    "Usage: chvoxcfg\n"
    "Edits CHVOX.CFG in the current directory, the settings file of the\n"
    "Chronivox 2.00 bulletin compiler, in an 80 x 25 colour text interface; a\n"
    "missing file is created with the first-run defaults. Escape on the main menu\n"
    "saves and ends. Arguments are ignored, but for one of these alone:\n\n"
    "  -h, --help   print this text and exit\n"
    "  --version    print the version and exit\n\n"
    "chvoxctl reads and changes the same settings from scripts. man chvoxcfg\n"
    "tells the keys, the terminals and the exit statuses.\n";

}  // namespace

std::optional<std::string> HelpOrVersionText(std::span<const std::string_view> arguments, std::string_view version) {
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help" || arguments[0] == "-h") return std::string(kUsage);
  if (arguments[0] == "--version") return "chvoxcfg " + std::string(version) + "\n";
  return std::nullopt;
}

}  // namespace chvox
