/*
 * Checks which rectangles cover the difference between a shown and a wanted screen. The table
 * tests build a frame from a list of changed cells, pass it with a blank one to ChangedRects and
 * compare the result as text, so the order of the rectangles counts too. The last test instead
 * replays the rectangles on a copy of the shown screen and looks only at the picture they leave
 * and the number of cells written.
 */
#include "console/windows/changed_rects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chvox::windows {
namespace {

// A frame that differs from a blank one in the cells named, 0-based.
struct At {
  int column;
  int row;
};
// The base is the same value-initialised frame the tests pass as shown, so just the listed cells
// differ. Their order and repeats don't matter, as each is stored by its index: {79, 24} lands at
// 24 * 80 + 79 = 1999, the last one.
ConsoleCells Changed(const std::vector<At>& cells) {
  ConsoleCells wanted{};
  for (const At& at : cells) wanted[static_cast<size_t>(at.row * kColumns + at.column)] = ConsoleCell{u'#', 0x1F};
  return wanted;
}
// Both ends are included: Span(2, 10, 12) gives columns 10, 11 and 12 of row 2.
std::vector<At> Span(int row, int first, int last) {
  std::vector<At> cells;
  for (int column = first; column <= last; ++column) cells.push_back({column, row});
  return cells;
}
std::vector<At> Join(std::initializer_list<std::vector<At>> parts) {
  std::vector<At> cells;
  for (const std::vector<At>& part : parts) cells.insert(cells.end(), part.begin(), part.end());
  return cells;
}

std::string Show(const std::vector<CellRect>& rects) {
  std::string text;
  for (const CellRect& r : rects) {
    text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
            std::to_string(r.bottom) + ") ";
  }
  return text;
}

TEST(ChangedRects, EachChangeWrittenOnceAndNothingElseFarFromIt) {
  struct Case {
    const char* name;
    std::vector<At> changed;
    std::vector<CellRect> expected;
  };
  // Right and bottom are inclusive, so a single cell has equal corners. The gap is counted in
  // unchanged cells: runs ending at 12 and starting at 16 leave 13 to 15 between them and are
  // joined, while a start at 17 leaves four and keeps them apart.
  const Case cases[] = {
      {"nothing changed", {}, {}},
      {"one cell", {{5, 3}}, {{5, 3, 5, 3}}},
      {"the first and the last cell", {{0, 0}, {79, 24}}, {{0, 0, 0, 0}, {79, 24, 79, 24}}},
      {"a run on a row", Span(2, 10, 19), {{10, 2, 19, 2}}},
      {"two runs three cells apart are joined", Join({Span(2, 10, 12), Span(2, 16, 18)}), {{10, 2, 18, 2}}},
      {"two runs four cells apart stay two",
       Join({Span(2, 10, 12), Span(2, 17, 18)}),
       {{10, 2, 12, 2}, {17, 2, 18, 2}}},
      {"the same run on rows below is one rectangle",
       Join({Span(4, 3, 7), Span(5, 3, 7), Span(6, 3, 7)}),
       {{3, 4, 7, 6}}},
      {"a run of another width below starts its own",
       Join({Span(4, 3, 7), Span(5, 3, 8)}),
       {{3, 4, 7, 4}, {3, 5, 8, 5}}},
      {"a row between ends the rectangle", Join({Span(4, 3, 7), Span(6, 3, 7)}), {{3, 4, 7, 4}, {3, 6, 7, 6}}},
      {"two columns of a box",
       Join({{{1, 8}, {60, 8}, {1, 9}, {60, 9}, {1, 10}, {60, 10}}}),
       {{1, 8, 1, 10}, {60, 8, 60, 10}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(ChangedRects(ConsoleCells{}, Changed(c.changed))), Show(c.expected)) << c.name;
  }
}

TEST(ChangedRects, AWholeNewPictureIsOneRectangle) {
  ConsoleCells wanted;
  wanted.fill(ConsoleCell{u'x', 0x1E});
  EXPECT_EQ(Show(ChangedRects(ConsoleCells{}, wanted)), Show({kWholeScreen}));
}

// What the rectangles write makes the screen the wanted picture, whatever
// changed: a pattern of changes of every spacing.
TEST(ChangedRects, WritingThemGivesThePicture) {
  ConsoleCells shown{};
  ConsoleCells wanted{};
  for (size_t i = 0; i < wanted.size(); ++i) {
    // 7919 leaves 2 when divided by 13, so the first test picks the cells whose index modulo 13 is
    // 0, 1 or 7; since 80 is no multiple of 13, the pattern shifts from row to row. The second
    // fills rows 2, 7, 12, 17 and 22 completely.
    if ((i * 7919) % 13 < 3 || (i / kColumns) % 5 == 2)
      wanted[i] = ConsoleCell{static_cast<char16_t>(u'a' + i % 26), 0x2A};
  }
  ConsoleCells screen = shown;
  size_t written = 0;
  for (const CellRect& r : ChangedRects(shown, wanted)) {
    for (int row = r.top; row <= r.bottom; ++row) {
      for (int column = r.left; column <= r.right; ++column) {
        const auto i = static_cast<size_t>(row * kColumns + column);
        screen[i] = wanted[i];
        ++written;
      }
    }
  }
  EXPECT_EQ(screen, wanted);
  // Unchanged cells in a joined gap may be written, so no exact count is asked; a cell covered
  // twice counts twice.
  EXPECT_LT(written, kCellCount) << "the unchanged rows were written too";
}

}  // namespace
}  // namespace chvox::windows
