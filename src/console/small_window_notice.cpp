/*
 * Builds the message as one string, wraps it, then places each line from the wrapped result.
 */
#include "console/small_window_notice.h"

#include <algorithm>

#include "text/wrap.h"

namespace chvox {

std::vector<NoticeLine> SmallWindowNotice(int columns, int rows) {
  const std::string times(1, kTimesSign);
  const std::string text = "chvoxcfg needs a terminal of at least 80 " + times + " 24 (this one is " +
                           std::to_string(columns) + " " + times + " " + std::to_string(rows) + ")";
  // A negative width would turn huge as size_t.
  std::vector<std::string> lines = WrapText(text, static_cast<size_t>(std::max(columns, 0)), LongWords::kCut);
  std::vector<NoticeLine> notice;
  // 10 rows and 2 lines give 5; too many lines start at row 1.
  const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2) + 1;
  for (size_t i = 0; i < lines.size() && top + static_cast<int>(i) <= rows; ++i) {
    // The times sign is one byte here, so size() counts columns.
    const int column = std::max(0, (columns - static_cast<int>(lines[i].size())) / 2) + 1;
    notice.push_back(NoticeLine{column, top + static_cast<int>(i), std::move(lines[i])});
  }
  return notice;
}

}  // namespace chvox
