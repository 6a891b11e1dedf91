/*
 * Follows the closing text through its two steps. FarewellText turns the rows above the cursor
 * into UTF-8 with two-byte marks, an escape and a colour byte, where 0x80 means the user's
 * colours; ClosingRuns splits such text into UTF-16 runs of one colour each. The first test chains
 * the two, the others take one step alone.
 */
#include "console/windows/closing_text.h"

#include <gtest/gtest.h>

namespace chvox::windows {
namespace {

// Kept apart from 0x00, which is a real attribute a mark can set.
constexpr std::optional<uint16_t> kUsers = std::nullopt;

// The rows above the cursor, each as far as its text goes, in its colours;
// the line breaks and what follows in the user's.
TEST(WindowsClosingText, TheFarewellInItsColours) {
  Cells cells;
  cells.fill(Cell{' ', 0x07});
  const auto put = [&](int column, int row, std::string_view text, uint8_t attr) {
    for (char c : text) cells[CellIndex(column++, row)] = Cell{static_cast<uint8_t>(c), attr};
  };
  // Columns and rows count from 1. The closing space in 0x1F is kept, while the 0x07 blanks to its
  // right are dropped.
  put(1, 1, " Bye for now... ", 0x1F);
  put(3, 2, "\xC9\xCD", 0x9E);  // a box corner and a line, blinking
  put(1, 4, "below the cursor", 0x07);
  // With the cursor on row 4, rows 1 to 3 are taken: blank row 3 adds only a line feed, and 0x9E
  // loses its blink bit to become 0x1E.
  const std::string text = FarewellText(Frame{cells, 1, 4});
  EXPECT_EQ(text, std::string("\x1b\x1f Bye for now... \x1b\x80\n") + "\x1b\x07  \x1b\x1e\u2554\u2550\x1b\x80\n\n");
  EXPECT_EQ(ClosingRuns(text + "^C\n"), (std::vector<ClosingRun>{{0x1F, u" Bye for now... "},
                                                                 {kUsers, u"\r\n"},
                                                                 {0x07, u"  "},
                                                                 {0x1E, u"\u2554\u2550"},
                                                                 {kUsers, u"\r\n\r\n^C\r\n"}}));
}

TEST(WindowsClosingText, ACursorOnTheFirstRowLeavesNothing) {
  Cells cells{};
  cells[0] = Cell{'x', 0x07};
  EXPECT_EQ(FarewellText(Frame{cells, 5, 1}), "");
}

TEST(WindowsClosingText, RunsOfTheProgramsOwnLines) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<ClosingRun> runs;
  };
  // 0x80 has to be recognised before the blink bit is masked off, or it would become 0x00, black
  // on black. The explicit length of 3 keeps the view from ending at the NUL.
  const Case cases[] = {
      {"nothing", "", {}},
      {"a line in the user's colours", "Runtime error 005 at X.\n", {{kUsers, u"Runtime error 005 at X.\r\n"}}},
      {"a line break already a carriage return and a line feed", "a\r\nb\r", {{kUsers, u"a\r\nb\r"}}},
      {"UTF-8", "\u00D7 \U0001F600", {{kUsers, u"\u00D7 \U0001F600"}}},
      {"a malformed byte",
       "a\xFF"
       "b",
       {{kUsers, u"a\uFFFDb"}}},
      {"a mark sets the colours",
       "\x1b\x4e"
       "x\x1b\x80y",
       {{0x4E, u"x"}, {kUsers, u"y"}}},
      {"a mark's blink bit is dropped",
       std::string_view("\x1b\x9e"
                        "x",
                        3),
       {{0x1E, u"x"}}},
      {"marks without text between them", "\x1b\x01\x1b\x02z", {{0x02, u"z"}}},
      {"a mark at the end is dropped", "x\x1b", {{kUsers, u"x"}}},
      {"the mark's byte may be NUL", std::string_view("\x1b\0w", 3), {{0x00, u"w"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosingRuns(c.text), c.runs) << c.name;
}

}  // namespace
}  // namespace chvox::windows
