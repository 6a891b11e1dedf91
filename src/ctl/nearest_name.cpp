/*
 * Finds which known names a mistyped one may have meant and words them as a question. NearestNames
 * tries equality without case, then edit distance, then prefix, going on to the next test only
 * when nothing is found yet. DidYouMean makes its result the tail of a message. The views returned
 * point into the caller's text, which must outlive them.
 */
#include "ctl/nearest_name.h"

#include <algorithm>
#include <cstddef>

namespace chvox::ctl {
namespace {

constexpr size_t kMostOffered = 3;
constexpr size_t kShortestPrefix = 3;

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(char a, char b) { return Folded(a) == Folded(b); }

bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetters);
}

bool BeginsFolded(std::string_view name, std::string_view start) {
  return name.size() >= start.size() && EqualFolded(name.substr(0, start.size()), start);
}

// The slips between the two, letter case aside: letters left out, added or
// changed, and two neighbours swapped, each one slip (the optimal string
// alignment distance). Three rows, as a swap looks two letters back.
size_t Slips(std::string_view a, std::string_view b) {
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t changed = SameLetters(a[i - 1], b[j - 1]) ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + changed});
      // In "form" against "from" the swap ends at i = j = 3: before[1] is 0 for the shared "f", so
      // the cell becomes 1 where changes alone would give 2.
      if (i > 1 && j > 1 && SameLetters(a[i - 1], b[j - 2]) && SameLetters(a[i - 2], b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // After both swaps last is the row just filled, before the one above it, and row the oldest,
    // free to be overwritten.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

// One slip in a name of up to five letters, a slip more for every six.
size_t SlipsAllowed(std::string_view typed) { return 1 + typed.size() / 6; }

std::vector<std::string_view> Offered(std::vector<std::string_view> names) {
  if (names.size() > kMostOffered) names.resize(kMostOffered);
  return names;
}

}  // namespace

std::vector<std::string_view> NearestNames(std::string_view typed, std::span<const std::string_view> names) {
  std::vector<std::string_view> found;
  for (std::string_view name : names) {
    if (EqualFolded(name, typed)) found.push_back(name);
  }
  // An empty input stops here, or its one allowed slip would match every one-letter name.
  if (!found.empty() || typed.empty()) return Offered(std::move(found));
  // The bound starts at the limit and only tightens: with 2 allowed, names at 2 are kept until one
  // at 1 clears them.
  size_t nearest = SlipsAllowed(typed);
  for (std::string_view name : names) {
    const size_t slips = Slips(typed, name);
    if (slips > nearest) continue;
    if (slips < nearest) {
      found.clear();
      nearest = slips;
    }
    if (slips == nearest) found.push_back(name);
  }
  if (!found.empty() || typed.size() < kShortestPrefix) return Offered(std::move(found));
  for (std::string_view name : names) {
    if (BeginsFolded(name, typed)) found.push_back(name);
  }
  // A start shared by several names picks none of them out, so nothing is offered.
  if (found.size() != 1) found.clear();
  return found;
}

std::string DidYouMean(const std::vector<std::string_view>& names) {
  if (names.empty()) return {};
  std::string text = "; did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text.append("'").append(names[i]).append("'");
  }
  return text + "?";
}

}  // namespace chvox::ctl
