/*
 * Opens four screens in turn on first-run defaults, leaves each at once with Escape, and compares
 * the help box left on rows 21 to 24, characters and colours alike. The expected texts come
 * without their frame, which the test adds itself. The key positions then say where colour 14 must
 * start and stop.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/screens.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::RowText;
using test::RunHasAttr;

struct HelpCase {
  const char* name;
  void (*screen)(State&);
  // Each text must be padded to 75 characters: border, two blanks, text and border make 79, and
  // column 80 stays blank.
  std::string row22, row23;  // between the frame's "│  " and its closing "│"
  // Where the first key name of each row starts, and its length: colour 14,
  // then the explanation after it in 7.
  int keyColumn22, keyLength22, keyColumn23, keyLength23;
};

TEST(HelpBoxRowsTest, EveryScreensHelpBoxIsExactly79ColumnsWide) {
  // Text starts at column 4, so a key name's column is its index plus 4: (Up/Down) at index 14
  // gives 18, ESC at index 50 gives 54.
  const HelpCase cases[] = {
      {"general options", GeneralOptionsScreen,
       "Use arrowkeys (Up/Down) to move. In Yes/No questions use Y or N to change. ",
       "In other questions just type in correct settings. ESC exits." + std::string(15, ' '), 18, 9, 54, 3},
      {"string settings", StringSettingsScreen,
       "Use arrowkeys (Up/Down) to move. Type in correct settings on the current   ",
       "row. ESC exits." + std::string(60, ' '), 18, 9, 9, 3},
      {"text colours", TextColorScreen, "Use arrowkeys (Up/Down) to move, and (Left/Right) to change color.         ",
       "ALT-D restores default settings. ESC exits." + std::string(32, ' '), 18, 9, 4, 5},
      {"background colours", BackColorScreen,
       "Use arrowkeys (Up/Down) to move, and (Left/Right) to change color.         ",
       "ALT-D restores default settings. ESC exits." + std::string(32, ' '), 18, 9, 4, 5},
  };
  const std::string horizontal(77, '\xC4');
  for (const HelpCase& h : cases) {
    ScriptedDevice device;
    State state(device);
    ApplyFirstRunDefaults(state.settings);
    device.Press(keys::kEscape);
    h.screen(state);
    const Console& c = state.console;
    EXPECT_EQ(RowText(c, 21), "\xDA" + horizontal + "\xBF ") << h.name;
    EXPECT_EQ(RowText(c, 22), "\xB3  " + h.row22 + "\xB3 ") << h.name;
    EXPECT_EQ(RowText(c, 23), "\xB3  " + h.row23 + "\xB3 ") << h.name;
    EXPECT_EQ(RowText(c, 24), "\xC0" + horizontal + "\xD9 ") << h.name;
    EXPECT_TRUE(RunHasAttr(c, 21, 1, 79, 0x09)) << h.name;
    EXPECT_TRUE(RunHasAttr(c, 24, 1, 79, 0x09)) << h.name;
    for (int row : {22, 23}) {
      EXPECT_TRUE(RunHasAttr(c, row, 1, 3, 0x09)) << h.name;
      EXPECT_EQ(c.At(79, row).attr, 0x09) << h.name << ", row " << row;
    }
    // Row 23 gets no such check, since on the colour screens it opens with the key name ALT-D.
    EXPECT_EQ(c.At(4, 22).attr, 0x07) << h.name;
    const struct {
      int row, column, length;
    } keys[] = {{22, h.keyColumn22, h.keyLength22}, {23, h.keyColumn23, h.keyLength23}};
    for (const auto& key : keys) {
      // Last column of the name, inclusive: 18 + 9 - 1 = 26.
      const int end = key.column + key.length - 1;
      EXPECT_TRUE(RunHasAttr(c, key.row, key.column, end, 0x0E)) << h.name << ", row " << key.row;
      EXPECT_EQ(c.At(end + 1, key.row).attr, 0x07) << h.name << ", row " << key.row;
    }
    // All four texts end row 23 in padding, which has the frame's colour and not the text's.
    EXPECT_EQ(c.At(78, 23).attr, 0x09) << h.name;
  }
}

}  // namespace
}  // namespace chvox
