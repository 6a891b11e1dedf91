/*
 * Checks the SVG markup drawn from a grid of character cells, each a code page 437 byte plus a
 * colour attribute. Each test fills a blank grid, writes runs of cells into it, renders it, and
 * compares the resulting elements as exact strings. Columns and rows count from 1 and a cell is 10
 * by 20 units, so column 3, row 2 starts at x=20, and its text baseline is y=35.
 */
#include "svg_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace chvox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

Cells Blank() {
  Cells cells;
  cells.fill(Cell{' ', 0x07});
  return cells;
}

// Goes by the view's length, so a zero byte is stored like any other character. Blanks in the text
// take the attribute too, which is how a test colours an empty stretch.
void Put(Cells& cells, int column, int row, std::string_view text, uint8_t attr) {
  for (char c : text) cells[CellIndex(column++, row)] = Cell{static_cast<uint8_t>(c), attr};
}

std::vector<std::string> Elements(const std::string& svg, const std::string& name) {
  std::vector<std::string> found;
  // The match stops before the next tag or line end, so expected texts carry no closing tag, while
  // a self-closing rect is matched whole.
  const std::regex element("<" + name + " [^>]*>[^<\\n]*");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

TEST(SvgPicture, BlankScreenIsOnlyTheBlackBackground) {
  const std::string svg = SvgPicture(Blank(), std::nullopt);
  EXPECT_THAT(svg, HasSubstr(R"(viewBox="0 0 800 500")"));
  EXPECT_THAT(Elements(svg, "rect"), ElementsAre(R"(<rect width="800" height="500" fill="#000000"/>)"));
  EXPECT_TRUE(Elements(svg, "text").empty());
  EXPECT_THAT(svg, Not(HasSubstr("<animate")));
}

TEST(SvgPicture, OneTextPerRunOfOneColourAcrossSingleBlanks) {
  Cells cells = Blank();
  Put(cells, 3, 2, "ab c", 0x0D);  // light magenta
  Put(cells, 7, 2, "d", 0x1D);     // same ink on another background: same run
  Put(cells, 8, 2, "e", 0x0E);     // yellow: a new run
  Put(cells, 11, 2, "f", 0x0E);    // after two blanks: a new run
  // The first run covers columns 3 to 7, blank included: five cells, so textLength is 50.
  EXPECT_THAT(Elements(SvgPicture(cells, std::nullopt), "text"),
              ElementsAre(R"(<text x="20" y="35" textLength="50" fill="#ff55ff">ab cd)",
                          R"(<text x="70" y="35" textLength="10" fill="#ffff55">e)",
                          R"(<text x="100" y="35" textLength="10" fill="#ffff55">f)"));
}

TEST(SvgPicture, OneRectPerRunOfOneBackground) {
  Cells cells = Blank();
  Put(cells, 1, 25, "     ", 0x1F);  // blue behind blanks still shows
  Put(cells, 6, 25, "  ", 0x4F);     // red
  Put(cells, 79, 1, "xy", 0x70);     // light grey to the right edge
  // Order counts here: the full background comes first, then rows from the top, although row 25
  // was filled before row 1.
  EXPECT_THAT(Elements(SvgPicture(cells, std::nullopt), "rect"),
              ElementsAre(R"(<rect width="800" height="500" fill="#000000"/>)",
                          R"(<rect x="780" y="0" width="20" height="20" fill="#aaaaaa"/>)",
                          R"(<rect x="0" y="480" width="50" height="20" fill="#0000aa"/>)",
                          R"(<rect x="50" y="480" width="20" height="20" fill="#aa0000"/>)"));
}

TEST(SvgPicture, GlyphsAreCodePage437AndEscaped) {
  Cells cells = Blank();
  Put(cells, 1, 1, "\xDA\xC4\xBF<&>\xB2\x01", 0x09);
  // The explicit length keeps the "b", since a view made from the bare literal would end at the
  // zero byte.
  Put(cells, 1, 2, std::string_view("a\0b", 3), 0x09);  // code 0 is a blank
  const std::vector<std::string> texts = Elements(SvgPicture(cells, std::nullopt), "text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_THAT(texts[0], HasSubstr(">\u250C\u2500\u2510&lt;&amp;&gt;\u2593\u263A"));
  EXPECT_THAT(texts[1], HasSubstr(">a b"));
}

TEST(SvgPicture, BlinkingTextAndTheCursorBlink) {
  Cells cells = Blank();
  // 0x8C and 0x0C differ only in the top bit, so blinking alone must split the run at column 3.
  Put(cells, 1, 1, "on", 0x8C);  // light red, blinking
  Put(cells, 3, 1, "off", 0x0C);
  const std::string svg = SvgPicture(cells, CellPosition{3, 1});
  const std::vector<std::string> texts = Elements(svg, "text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], R"(<text x="0" y="15" textLength="20" fill="#ff5555">on)");
  EXPECT_THAT(svg, HasSubstr(R"(on<animate attributeName="opacity")"));
  EXPECT_THAT(svg, HasSubstr(R"(off</text>)"));
  // The cursor: an underline at the bottom of column 3, row 1, in the ink there.
  EXPECT_THAT(svg, HasSubstr(R"(<rect x="20" y="17" width="10" height="2" fill="#ff5555"><animate)"));
}

}  // namespace
}  // namespace chvox
