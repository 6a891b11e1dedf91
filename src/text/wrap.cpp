/*
 * Takes lines off the front of the text until the rest fits, counting width in characters but
 * cutting at byte offsets.
 */
#include "text/wrap.h"

#include <algorithm>

#include "text/utf8.h"

namespace chvox {

std::vector<std::string> WrapText(std::string_view text, size_t width, LongWords longWords) {
  // With width 0 the cut would stay at 0, and a broken word would never get shorter.
  width = std::max<size_t>(width, 1);
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (Characters(rest) > width) {
    const size_t cut = ByteOffset(rest, width);
    // The search includes the byte at the cut, so "ab cd" at width 2 keeps all of "ab".
    const size_t space = rest.rfind(' ', cut);
    if (space != std::string_view::npos && space > 0) {
      lines.emplace_back(rest.substr(0, space));
      rest.remove_prefix(space + 1);
      continue;
    }
    lines.emplace_back(rest.substr(0, cut));
    if (longWords == LongWords::kBroken) {
      rest.remove_prefix(cut);
      continue;
    }
    const size_t next = rest.find(' ', cut);
    if (next == std::string_view::npos) return lines;  // the cut word was the last
    rest.remove_prefix(next + 1);
  }
  lines.emplace_back(rest);
  return lines;
}

}  // namespace chvox
