/*
 * Lends getopt_long a writable copy of the words and, after it refuses one, rebuilds the user's
 * spelling from optind and optopt. RefusedOption must therefore run before another getopt call
 * changes those globals.
 */
#include "cli/option_words.h"

#include <algorithm>

#include "text/printable.h"

namespace chvox {

Argv::Argv(std::string_view program, std::span<const std::string> arguments) {
  strings_.emplace_back(program);
  strings_.insert(strings_.end(), arguments.begin(), arguments.end());
  // Pointers are taken only once strings_ is complete: growing it could move the strings and leave
  // earlier pointers dangling.
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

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
  // A value given to an option that takes none is ':' from BSD's
  // getopt_long (mingw's) and '?' from glibc's: the '=' tells them apart.
  if (result == ':' && word.find('=') == std::string_view::npos) return "option '" + name + "' needs a value";
  // With --help=1, optopt is 'h' and the name was cut at the '=', giving "option '--help' takes no
  // value".
  if (optopt != 0) return "option '" + name + "' takes no value";
  return "unknown option '" + Printable(word) + "'";
}

}  // namespace chvox
