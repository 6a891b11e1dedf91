/*
 * Checks how NumberFromText turns field text into a 16-bit count: leading spaces, an optional
 * sign, then decimal digits or $ and hexadecimal digits, with 0 for text of another form.
 */
#include "screens/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace chvox {
namespace {

struct NumberCase {
  std::string text;
  uint16_t expected;
};

TEST(NumberFromTextTest, ConvertsAsTheNumericFieldsAlwaysHave) {
  // Negatives wrap modulo 65536, so -1 is 65535 and -$10 is 65536 - 16 = 65520. The \xB2 literal
  // is split because a 5 right after it would be read as part of the hex escape.
  const NumberCase cases[] = {
      {"0", 0},
      {"24", 24},
      {"65535", 65535},
      {"00012", 12},
      {"   42", 42},
      {"+7", 7},
      {"-1", 65535},
      {"-0", 0},
      {"-65535", 1},
      {"$FF", 255},
      {"$ff", 255},
      {"$fF", 255},
      {"$0", 0},
      {"$FFFF", 65535},
      {" -$10", 65520},
      {"+$a", 10},
      // 32-bit value, low 16 bits kept.
      {"65536", 0},
      {"70000", 4464},
      {"$12345", 0x2345},
      {"4294967295", 65535},
      {"4294967296", 0},
      {"99999999999", 59391},  // 0x174876E7FF: 0x4876E7FF in 32 bits
      // Anything else gives 0.
      {"", 0},
      {"   ", 0},
      {"12a", 0},
      {"12 ", 0},
      {"1 2", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"-$", 0},
      {"$G", 0},
      {"FF", 0},
      {"0x1F", 0},
      {"$-1", 0},
      {"--1", 0},
      {"- 1", 0},
      {"\t5", 0},
      {"1.5", 0},
      {"\xB2"
       "5",
       0},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberFromText(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace chvox
