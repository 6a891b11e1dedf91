#include "ctl/help.h"

#include <ostream>
#include <string>

#ifndef CHVOX_VERSION
#define CHVOX_VERSION "unknown"
#endif

namespace chvox::ctl {

void GeneralHelp(std::ostream& out) {
  out << "Usage: chvoxctl [-C DIR] [-f FILE] COMMAND [ARGUMENTS]\n"
         "Reads and changes CHVOX.CFG, the settings of the Chronivox 2.00 bulletin compiler.\n\n"
         "  -C DIR      work on the settings file in DIR; each -C is taken relative to\n"
         "              the one before; a document named to load is still read from\n"
         "              the directory chvoxctl started in\n"
         "  -f FILE     work on FILE (relative to DIR) instead of CHVOX.CFG; -f - reads\n"
         "              the record from standard input (list, get, dump, check, diff)\n"
         "  --help      this text; chvoxctl COMMAND --help tells about one command\n"
         "  --version   the program's version\n\n"
         "Commands:\n";
  // A synopsis too long for its column has the summary on the next line.
  constexpr size_t kColumn = 28;
  for (const Command& command : Commands()) {
    std::string synopsis(command.synopsis);
    synopsis += synopsis.size() + 2 > kColumn ? "\n" + std::string(kColumn + 2, ' ')
                                              : std::string(kColumn - synopsis.size(), ' ');
    out << "  " << synopsis << command.summary << '\n';
  }
  out << "\nman chvoxctl tells the setting names, the values they take and the exit statuses.\n";
}

void CommandHelp(std::ostream& out, const Command& command) {
  out << "Usage: chvoxctl [-C DIR] [-f FILE] " << command.synopsis << "\n" << command.summary << "\n\n";
  for (const FlagOption& option : kFlagOptions) {
    if ((command.flags & option.flag) == 0) continue;
    std::string name = std::string("--") + option.name;
    name.resize(14, ' ');
    out << "  " << name << option.help << '\n';
  }
  out << "  --help        this text\n";
}

void VersionText(std::ostream& out) { out << "chvoxctl " << CHVOX_VERSION << '\n'; }

}  // namespace chvox::ctl
