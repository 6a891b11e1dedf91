/*
 * Draws a help box from two rows of coloured segments and reads the cells back: the frame must
 * span columns 1 to 79 of rows 21 to 24 in attribute 0x09, with the text inside in its segments'
 * own colours.
 */
#include "form/help_box.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AttrAt;
using test::RowText;
using test::RunHasAttr;

TEST(HelpBoxTest, FramesTwoRowsOfColouredSegments) {
  ScriptedDevice device;
  Console console(device);
  // Sets background bits 0x40 beforehand, so the attribute checks below fail if the box keeps the
  // caller's background.
  console.SetBackColor(4);
  // Each row is padded to the closing frame from its segments' widths.
  constexpr std::array row1{Explanation("Press "), KeyName("ESC")};
  constexpr std::array row2{Explanation("Bye")};
  HelpBox(console, row1, row2);

  const std::string horizontal(77, '\xC4');
  EXPECT_EQ(RowText(console, 21, 1, 79), "\xDA" + horizontal + "\xBF");
  // Frame 1, margin 2, "Press " 6, "ESC" 3, padding 66 and frame 1 add up to 79; the shorter "Bye"
  // row needs 72 spaces for the same width.
  EXPECT_EQ(RowText(console, 22, 1, 79), "\xB3  Press ESC" + std::string(66, ' ') + "\xB3");
  EXPECT_EQ(RowText(console, 23, 1, 79), "\xB3  Bye" + std::string(72, ' ') + "\xB3");
  EXPECT_EQ(RowText(console, 24, 1, 79), "\xC0" + horizontal + "\xD9");
  for (int row = 21; row <= 24; ++row) {
    EXPECT_EQ(console.At(80, row), Cell{}) << "column 80 stays untouched on row " << row;
    EXPECT_EQ(AttrAt(console, 1, row), 0x09);
    EXPECT_EQ(AttrAt(console, 79, row), 0x09);
  }
  EXPECT_TRUE(RunHasAttr(console, 21, 1, 79, 0x09));
  EXPECT_TRUE(RunHasAttr(console, 22, 2, 3, 0x09));
  EXPECT_TRUE(RunHasAttr(console, 22, 4, 9, 0x07));
  EXPECT_TRUE(RunHasAttr(console, 22, 10, 12, 0x0E));
  EXPECT_TRUE(RunHasAttr(console, 22, 13, 78, 0x09));
  EXPECT_TRUE(RunHasAttr(console, 23, 4, 6, 0x07));
  EXPECT_TRUE(RunHasAttr(console, 24, 1, 79, 0x09));
  // No line break after the last row, and the background is black.
  EXPECT_EQ(console.CursorColumn(), 80);
  EXPECT_EQ(console.CursorRow(), 24);
  EXPECT_EQ(console.Attribute() & 0x70, 0);
}

}  // namespace
}  // namespace chvox
