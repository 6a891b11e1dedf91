/*
 * Draws prompt-and-value fields on a console over a scripted device, then reads back characters,
 * attributes and cursor to pin the layout: the prompt begins on the row above the one passed, the
 * value at column 1, and 0xB2 shade fills what the value leaves of the length limit.
 */
#include "form/draw_field.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::RowText;
using test::RunHasAttr;
using test::TrimmedRow;

TEST(DrawFieldTest, ActiveAndInactiveFieldsShadeTheUnusedLength) {
  struct Look {
    uint8_t color;
    uint8_t shadeAttr;
  };
  for (const Look look : {Look{15, 0x09}, Look{9, 0x01}}) {
    ScriptedDevice device;
    Console console(device);
    // The limit of 6 less the 3 characters of the value leaves 3 shade cells, in columns 4 to 6.
    DrawField(console, 8, look.color, 6, "Path:\r\n", "C:\\");
    EXPECT_EQ(TrimmedRow(console, 7), "Path:");
    EXPECT_TRUE(RunHasAttr(console, 7, 1, 5, 0x0D));
    EXPECT_EQ(TrimmedRow(console, 8), "C:\\\xB2\xB2\xB2");
    EXPECT_TRUE(RunHasAttr(console, 8, 1, 3, look.color));
    EXPECT_TRUE(RunHasAttr(console, 8, 4, 6, look.shadeAttr));
    EXPECT_EQ(console.CursorColumn(), 1);
    EXPECT_EQ(console.CursorRow(), 9);
  }
}

TEST(DrawFieldTest, AValueAtOrOverTheLimitIsDrawnWholeWithoutShading) {
  for (const std::string value : {"655", "65535"}) {
    ScriptedDevice device;
    Console console(device);
    DrawField(console, 10, 9, 3, "Rows:\r\n", value);
    EXPECT_EQ(TrimmedRow(console, 10), value);
    EXPECT_TRUE(RunHasAttr(console, 10, 1, static_cast<int>(value.size()), 0x09));
  }
}

TEST(DrawFieldTest, APromptWiderThanTheRowPushesTheValueDown) {
  ScriptedDevice device;
  Console console(device);
  const std::string prompt = std::string(80, 'p') + "\r\n";
  DrawField(console, 10, 15, 3, prompt, "24");
  // The 80th glyph already wraps the cursor to row 10, so the prompt's own line break takes it on
  // to row 11.
  EXPECT_EQ(RowText(console, 9), std::string(80, 'p'));
  EXPECT_EQ(TrimmedRow(console, 10), "");
  EXPECT_EQ(TrimmedRow(console, 11), "24\xB2");
}

}  // namespace
}  // namespace chvox
