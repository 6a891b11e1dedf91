#include "ctl/list_layout.h"

#include <algorithm>
#include <numeric>

#include "text/utf8.h"
#include "text/wrap.h"

namespace chvox::ctl {
namespace {

constexpr size_t kColumns = 4;  // the ones beside each other; the meaning goes under them when narrow
constexpr size_t kGap = 2;
constexpr size_t kMeaningIndent = 4;
// Narrower than this, the lines are laid out as for this width.
constexpr size_t kNarrowest = 40;

using Widths = std::array<size_t, kColumns>;

Widths NaturalWidths(const std::vector<ListRow>& rows) {
  Widths widths{};
  for (const ListRow& row : rows) {
    for (size_t i = 0; i < kColumns; ++i) widths[i] = std::max(widths[i], Characters(row[i]));
  }
  return widths;
}

// The narrow columns keep their width; the wide ones share what is left
// equally, as water fills the lowest vessels first.
Widths SharedOut(Widths natural, size_t room) {
  Widths order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return natural[a] < natural[b]; });
  Widths fitted{};
  for (size_t k = 0; k < kColumns; ++k) {
    const size_t share = std::max<size_t>(room / (kColumns - k), 1);
    fitted[order[k]] = std::min(natural[order[k]], share);
    room -= std::min(room, fitted[order[k]]);
  }
  return fitted;
}

// The name and the kind are read whole, so they keep their width while the
// default and the value still get a fair part of the line; below that all
// four share it.
Widths Fitted(const Widths& natural, size_t room) {
  constexpr size_t kLeastForValues = size_t{2} * 12;
  const size_t labels = natural[0] + natural[1];
  if (room < labels + kLeastForValues) return SharedOut(natural, room);
  const Widths values = SharedOut({0, 0, natural[2], natural[3]}, room - labels);
  return {natural[0], natural[1], values[2], values[3]};
}

std::string Padded(const std::string& text, size_t width) {
  return text + std::string(width - std::min(width, Characters(text)), ' ');
}

std::string WholeLines(const std::vector<ListRow>& rows, const Widths& widths) {
  std::string out;
  for (const ListRow& row : rows) {
    for (size_t i = 0; i < kColumns; ++i) out += Padded(row[i], widths[i] + kGap);
    out += row[kColumns] + '\n';
  }
  return out;
}

std::string FittedRow(const ListRow& row, const Widths& widths, size_t width) {
  std::array<std::vector<std::string>, kColumns> cells;
  size_t height = 0;
  for (size_t i = 0; i < kColumns; ++i) {
    cells[i] = WrapText(row[i], widths[i]);
    height = std::max(height, cells[i].size());
  }
  std::string out;
  for (size_t line = 0; line < height; ++line) {
    std::string text;
    for (size_t i = 0; i < kColumns; ++i) {
      const std::string cell = line < cells[i].size() ? cells[i][line] : "";
      text += i + 1 < kColumns ? Padded(cell, widths[i] + kGap) : cell;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + '\n';
  }
  for (const std::string& line : WrapText(row[kColumns], width - kMeaningIndent)) {
    out += std::string(kMeaningIndent, ' ') + line + '\n';
  }
  return out;
}

}  // namespace

std::string LayOutList(const std::vector<ListRow>& rows, size_t width) {
  const Widths natural = NaturalWidths(rows);
  size_t longest = 0;
  for (const ListRow& row : rows) longest = std::max(longest, Characters(row[kColumns]));
  const size_t whole = std::accumulate(natural.begin(), natural.end(), size_t{0}) + kColumns * kGap + longest;
  if (width == 0 || whole <= width) return WholeLines(rows, natural);

  width = std::max(width, kNarrowest);
  const Widths widths = Fitted(natural, width - (kColumns - 1) * kGap);
  std::string out;
  for (const ListRow& row : rows) out += FittedRow(row, widths, width);
  return out;
}

}  // namespace chvox::ctl
