#include "app/command_line.h"

#include "cli/file_options.h"
#include "path/path.h"
#include "settings/store/settings_file.h"
#include "text/printable.h"

namespace chvox {

namespace {

constexpr std::string_view kUsage =
    "Usage: chvoxcfg [-C DIR] [-f FILE | FILE | DIR]\n"
    "Edits CHVOX.CFG, the settings file of the Chronivox 2.00 bulletin compiler,\n"
    "in an 80 x 25 colour text interface: the one in the current directory, or\n"
    "the one the command line names. A missing file is created with the\n"
    "first-run defaults. Escape on the main menu saves and ends.\n\n"
    "  -C DIR       the file is CHVOX.CFG in DIR; each -C is taken relative to\n"
    "               the one before\n"
    "  -f FILE      edit FILE (relative to DIR) instead of CHVOX.CFG\n"
    "  FILE         edit FILE, as -f does; one operand at most\n"
    "  DIR          edit the CHVOX.CFG in DIR, as -C does\n"
    "  -h, --help   print this text and exit\n"
    "  --version    print the version and exit\n\n"
    "chvoxctl reads and changes the same settings from scripts, and takes -C and\n"
    "-f as well. man chvoxcfg tells the keys, the terminals and the exit statuses.\n";

// The words chvoxctl's -f - stands for; the editor has nothing to save it to.
constexpr std::string_view kStandardInput = "-";

RefuseStart Refuse(std::string_view reason) {
  return {"chvoxcfg: " + std::string(reason) + " (see chvoxcfg --help)\n"};
}

// An operand that names a directory (a link to one followed) means the
// CHVOX.CFG in it; any other, one that names nothing yet included, is the
// file itself. The load then walks the path by the link rule, as every
// write does.
std::string OperandFile(Storage& storage, const FileOptions& options, const std::string& operand) {
  std::string path = options.InDirectory(operand);
  if (storage.NamesDirectory(path)) return JoinPath(path, kSettingsFileName);
  return path;
}

}  // namespace

StartRequest ReadCommandLine(std::span<const std::string> arguments, std::string_view version, Storage& storage) {
  const FileOptions options = ReadFileOptions("chvoxcfg", arguments, OptionOrder::kAnywhere);
  switch (options.asked) {
    case FileOptions::Asked::kRun:
      break;
    case FileOptions::Asked::kHelp:
      return PrintText{std::string(kUsage)};
    case FileOptions::Asked::kVersion:
      return PrintText{"chvoxcfg " + std::string(version) + "\n"};
    case FileOptions::Asked::kRefused:
      return RefuseStart{"chvoxcfg: " + options.refusal + "\n"};
  }
  if (options.file == kStandardInput) return Refuse("-f - would read standard input; the editor needs a file to save");
  if (options.operands.size() > 1) {
    return Refuse("unexpected argument '" + Printable(options.operands[1]) + "': the editor edits one file");
  }
  if (options.operands.empty()) return EditFile{options.Path()};
  const std::string& operand = options.operands.front();
  if (options.file) return Refuse("-f and '" + Printable(operand) + "' both name the file to edit; give one");
  if (operand.empty()) return Refuse("the file to edit needs a name, not an empty one");
  if (operand == kStandardInput) return Refuse("'-' would be standard input; the editor needs a file to save");
  return EditFile{OperandFile(storage, options, operand)};
}

}  // namespace chvox
