#include "ctl/help.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/wrap.h"

#ifndef CHVOX_VERSION
#define CHVOX_VERSION "unknown"
#endif

namespace chvox::ctl {
namespace {

// Every line of help fits an 80-column terminal.
constexpr size_t kWidth = 80;
// Where a command's summary starts in the general help, and an option's
// text in a command's.
constexpr size_t kSummaryColumn = 30;
constexpr size_t kOptionColumn = 20;
constexpr std::string_view kUsage = "Usage: chvoxctl ";

// `label` indented by two, then `text` from `column` on, wrapped within the
// width, each line after the first starting at `column`. A label that leaves
// no room puts the text on the next line.
void Hanging(std::ostream& out, std::string_view label, std::string_view text, size_t column) {
  std::string line = "  " + std::string(label);
  if (line.size() + 2 > column) {
    out << line << '\n';
    line.clear();
  }
  for (const std::string& part : WrapText(text, kWidth - column)) {
    line.resize(column, ' ');
    out << line << part << '\n';
    line.clear();
  }
}

// A synopsis in words that are not to be broken: a group in brackets
// ("[-v | -n]", "(NAME=VALUE... | NAME VALUE)") is one.
std::vector<std::string> SynopsisWords(std::string_view synopsis) {
  std::vector<std::string> words{""};
  int depth = 0;
  for (const char c : synopsis) {
    if (c == ' ' && depth == 0) {
      words.emplace_back();
      continue;
    }
    depth += c == '[' || c == '(' ? 1 : c == ']' || c == ')' ? -1 : 0;
    words.back() += c;
  }
  return words;
}

// "Usage: chvoxctl " and the synopsis, wrapped within the width under its
// first word.
void UsageLines(std::ostream& out, std::string_view synopsis) {
  std::string line(kUsage);
  bool empty = true;
  for (const std::string& word : SynopsisWords(synopsis)) {
    if (!empty && line.size() + 1 + word.size() > kWidth) {
      out << line << '\n';
      line.assign(kUsage.size(), ' ');
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  out << line << '\n';
}

}  // namespace

void GeneralHelp(std::ostream& out) {
  UsageLines(out, "[-C DIR] [-f FILE] COMMAND [ARGUMENTS]");
  out << "Reads and changes CHVOX.CFG, the Chronivox 2.00 bulletin compiler's settings.\n\n"
         "  -C DIR      work on the settings file in DIR; each -C is taken relative to\n"
         "              the one before; a document named to load is still read from\n"
         "              the directory chvoxctl started in\n"
         "  -f FILE     work on FILE (relative to DIR) instead of CHVOX.CFG; -f - reads\n"
         "              the record from standard input (list, get, dump, check, diff)\n"
         "  --help      this text; chvoxctl help COMMAND tells about one command\n"
         "  --version   the program's version\n\n"
         "Commands:\n";
  for (const Command& command : Commands()) Hanging(out, command.synopsis, command.summary, kSummaryColumn);
  out << "\nman chvoxctl tells the setting names, their values and the exit statuses.\n";
}

void CommandHelp(std::ostream& out, const Command& command) {
  UsageLines(out, "[-C DIR] [-f FILE] " + std::string(command.synopsis));
  for (const std::string& line : WrapText(command.summary, kWidth)) out << line << '\n';
  out << '\n';
  for (const FlagOption& option : kFlagOptions) {
    if ((command.flags & option.flag) == 0) continue;
    const std::string letter = option.letter != 0 ? std::string{'-', option.letter, ','} : "   ";
    Hanging(out, letter + " --" + option.name, option.help, kOptionColumn);
  }
  Hanging(out, "    --help", "this text", kOptionColumn);
}

void VersionText(std::ostream& out) { out << "chvoxctl " << CHVOX_VERSION << '\n'; }

}  // namespace chvox::ctl
