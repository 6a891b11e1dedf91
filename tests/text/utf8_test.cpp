#include "text/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace chvox {
namespace {

constexpr char32_t kRefused = 0xFFFFFFFF;

// Each step of the decoder over `text`: a code point, or kRefused for a byte
// it refused.
std::vector<char32_t> Steps(std::string_view text) {
  std::vector<char32_t> steps;
  for (size_t at = 0; at < text.size();) steps.push_back(NextCodePoint(text, at).value_or(kRefused));
  return steps;
}

// A sequence the decoder refuses is refused one byte at a time, so that what
// follows it is read as it is and each refused byte counts as a character.
TEST(Utf8, DecodesWhatIsUtf8AndRefusesTheRestByteByByte) {
  struct Case {
    std::string text;
    std::vector<char32_t> steps;
  };
  const Case cases[] = {
      {"A\x7f", {U'A', 0x7F}},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {U'\u00E9', U'\u20AC', U'\U0001F600'}},
      {"\xc2\x9b", {0x9B}},
      {"\xc0\x80", {kRefused, kRefused}},                              // overlong
      {"\xed\xa0\x80", {kRefused, kRefused, kRefused}},                // a surrogate
      {"\xf4\x90\x80\x80", {kRefused, kRefused, kRefused, kRefused}},  // above U+10FFFF
      {"\xe2\x82\x41", {kRefused, kRefused, U'A'}},                    // cut short
      {"\xe2\x82", {kRefused, kRefused}},                              // cut short by the end
      {"\x80\xff\x62", {kRefused, kRefused, U'b'}},                    // no lead byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Steps(c.text), c.steps) << c.text;
    EXPECT_EQ(IsUtf8(c.text), std::find(c.steps.begin(), c.steps.end(), kRefused) == c.steps.end()) << c.text;
    EXPECT_EQ(Characters(c.text), c.steps.size()) << c.text;
  }
}

TEST(Utf8, ByteOffsetIsWhereACharacterStarts) {
  const std::string text = "a\xc3\xbc\xe2\x82\xac\x62";  // a, u with dots, the euro sign, b
  const size_t offsets[] = {0, 1, 3, 6, 7, 7};
  for (size_t count = 0; count < std::size(offsets); ++count) EXPECT_EQ(ByteOffset(text, count), offsets[count]);
  EXPECT_EQ(ByteOffset("", 3), 0u);
}

}  // namespace
}  // namespace chvox
