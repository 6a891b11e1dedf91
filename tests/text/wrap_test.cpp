/*
 * Runs WrapText over a table of texts and widths, with long words either broken across lines or
 * cut, and compares the whole list of lines.
 */
#include "text/wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chvox {
namespace {

TEST(WrapText, WrapsAtSpacesAndBreaksOrCutsLongWords) {
  struct Case {
    std::string text;
    size_t width;
    std::vector<std::string> lines;
    LongWords longWords = LongWords::kBroken;
  };
  // Width counts characters, not bytes: five two-byte letters at width 2 give lines of 2, 2 and 1.
  // Width 0 acts as 1, and an empty text still gives one empty line.
  const Case cases[] = {
      {"", 5, {""}},
      {"fits", 4, {"fits"}},
      {"two words", 4, {"two", "word", "s"}},
      {"one two three", 7, {"one two", "three"}},
      {"\u00FC\u00FC\u00FC\u00FC\u00FC", 2, {"\u00FC\u00FC", "\u00FC\u00FC", "\u00FC"}},
      {"ab", 0, {"a", "b"}},
      // Cut, a long word's rest is dropped, and nothing joins it on its line.
      {"a terminal of at least 80", 5, {"a", "termi", "of at", "least", "80"}, LongWords::kCut},
      {"needs a terminal", 5, {"needs", "a", "termi"}, LongWords::kCut},
      {"two words", 4, {"two", "word"}, LongWords::kCut},
      {"ab cd", 0, {"a", "c"}, LongWords::kCut},
      {"", 5, {""}, LongWords::kCut},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, c.longWords), c.lines) << c.text;
}

}  // namespace
}  // namespace chvox
