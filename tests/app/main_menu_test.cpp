#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AttrAt;
using test::RunHasAttr;
using test::TrimmedRow;

struct MenuRow {
  int row;
  std::string text;
  uint8_t attr;  // of the row's text; row 1 and 2 are checked piecewise
};

TEST(MainMenuTest, DrawsTheBannerAndMenuThenLeavesOnEscape) {
  ScriptedDevice device;
  State state(device);
  device.Press(keys::kEscape);
  MainMenu(state);

  const Console& console = state.console;
  EXPECT_EQ(TrimmedRow(console, 1), " Configuration program for Chronivox 2.00");
  EXPECT_TRUE(RunHasAttr(console, 1, 1, 27, 0x0D));
  EXPECT_TRUE(RunHasAttr(console, 1, 28, 41, 0x0E));
  EXPECT_EQ(AttrAt(console, 2, 2), 0x0D);
  EXPECT_FALSE(TrimmedRow(console, 2).empty());
  const MenuRow rows[] = {
      {3, "", 0x0F},
      {4, "", 0x0F},
      {5, "  1) General options config", 0x07},
      {6, "  2) String config", 0x07},
      {7, "  3) Textcolor config", 0x07},
      {8, "  4) Backgroundcolor config", 0x07},
      {9, "", 0x0F},
      {10, "   [ESC] exits and saves", 0x07},
  };
  for (const MenuRow& r : rows) {
    EXPECT_EQ(TrimmedRow(console, r.row), r.text) << "row " << r.row;
    if (!r.text.empty()) {
      EXPECT_TRUE(RunHasAttr(console, r.row, 1, static_cast<int>(r.text.size()) + 1, r.attr));
    }
  }
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 11);
  EXPECT_EQ(state.lastKey, 27);
}

TEST(MainMenuTest, EveryScreenReturnsToTheMenuExactlyAsFirstDrawn) {
  for (const char key : {'1', '2', '3', '4'}) {
    ScriptedDevice drawOnly;
    State reference(drawOnly);
    drawOnly.Press(keys::kEscape);
    MainMenu(reference);
    ScreenCells expected;
    reference.console.ReadScreenCells(expected);

    ScriptedDevice run;
    State visited(run);
    // The key opens the screen, Escape leaves it, Escape on the menu ends.
    run.Type(std::string(1, key)).Press(keys::kEscape).Press(keys::kEscape);
    MainMenu(visited);
    ScreenCells shown;
    visited.console.ReadScreenCells(shown);
    EXPECT_EQ(shown, expected) << "after screen " << key;
    EXPECT_EQ(visited.console.CursorColumn(), 1);
    EXPECT_EQ(visited.console.CursorRow(), 11);
    EXPECT_EQ(run.KeysLeft(), 0u);
    EXPECT_EQ(run.ExhaustedReads(), 0) << "the screen's Escape must not also end the menu";
  }
}

TEST(MainMenuTest, AnExtendedKeysScanCodeIsReadAsAKeyOfItsOwn) {
  // Alt-N's scan code 49 is "1", Alt-M's 50 is "2": the key typed there shows
  // which screen opened, and that screen takes the first Escape, so the menu
  // needs the second.
  struct Case {
    Key key;
    char typed;
    bool (*edited)(const SettingsRecord&);
  };
  const Case cases[] = {
      {keys::kAltN, 'y', [](const SettingsRecord& r) { return r.useHostMorePrompt == 1; }},
      {keys::kAltM, 'Z', [](const SettingsRecord& r) { return r.separator == "/***/Z"; }},
  };
  for (const Case& c : cases) {
    ScriptedDevice device;
    State state(device);
    ApplyFirstRunDefaults(state.settings);
    device.Press(c.key).Type(std::string(1, c.typed)).Press(keys::kEscape).Press(keys::kEscape);
    MainMenu(state);
    EXPECT_TRUE(c.edited(state.settings)) << int(c.key.scan);
    EXPECT_EQ(device.KeysLeft(), 0u) << int(c.key.scan);
    EXPECT_EQ(device.ExhaustedReads(), 0) << int(c.key.scan);
  }
}

TEST(MainMenuTest, ExtendedKeyWithScanCode27EndsTheMenu) {
  ScriptedDevice device;
  State state(device);
  device.Press(keys::Extended(key_code::kEscape)).Type("1");
  MainMenu(state);
  EXPECT_EQ(device.KeysLeft(), 1u);
}

TEST(MainMenuTest, OtherKeysAreIgnored) {
  ScriptedDevice device;
  State state(device);
  device.Type("5x0\r\t").Press(keys::kUp).Press(keys::kEscape);
  MainMenu(state);
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(device.ExhaustedReads(), 0);
  EXPECT_EQ(device.BeepCount(), 0);
}

// A click on a numbered line's text is its number; the line's blanks, the
// Escape line, the banner, another button or a modifier are nothing. The
// click opens the screen its number opens (the key typed there shows which),
// and after the screen the menu takes clicks again.
TEST(MainMenuTest, AClickOnAMenuLineIsItsNumber) {
  using Button = MouseEvent::Button;
  struct Case {
    const char* name;
    int column, row;
    Button button = Button::kLeft;
    uint8_t modifiers = 0;
    char opens = 0;  // 0: none
  };
  const Case cases[] = {
      {"line 1 at its number", 3, 5, Button::kLeft, 0, '1'},
      {"line 2 at its text's end", 18, 6, Button::kLeft, 0, '2'},
      {"line 3 in its text", 10, 7, Button::kLeft, 0, '3'},
      {"line 4 at its text's end", 27, 8, Button::kLeft, 0, '4'},
      {"the blanks before a number", 2, 5},
      {"past a line's text", 19, 6},
      {"the Escape line", 8, 10},
      {"the banner", 5, 1},
      {"the empty row between", 5, 9},
      {"the right button", 10, 7, Button::kRight},
      {"the wheel", 10, 7, Button::kWheelDown},
      {"Shift with a click", 10, 7, Button::kLeft, MouseEvent::kShift},
  };
  for (const Case& c : cases) {
    ScriptedDevice clicked;
    State byClick(clicked);
    ApplyFirstRunDefaults(byClick.settings);
    clicked.Mouse(MouseEvent{c.button, c.modifiers, static_cast<uint16_t>(c.column), static_cast<uint16_t>(c.row)});
    // On a screen Right, y and Z edit something; on the menu they are nothing.
    clicked.Press(keys::kRight).Type("yZ").Press(keys::kEscape);
    if (c.opens != 0) clicked.Press(keys::kEscape);
    MainMenu(byClick);

    ScriptedDevice typed;
    State byKey(typed);
    ApplyFirstRunDefaults(byKey.settings);
    if (c.opens != 0) typed.Type(std::string(1, c.opens));
    typed.Press(keys::kRight).Type("yZ").Press(keys::kEscape);
    if (c.opens != 0) typed.Press(keys::kEscape);
    MainMenu(byKey);

    EXPECT_TRUE(byClick.settings == byKey.settings) << c.name;
    ScreenCells clickedCells, typedCells;
    byClick.console.ReadScreenCells(clickedCells);
    byKey.console.ReadScreenCells(typedCells);
    EXPECT_TRUE(clickedCells == typedCells) << c.name;
    EXPECT_EQ(clicked.KeysLeft(), 0u) << c.name;
    EXPECT_EQ(clicked.ExhaustedReads(), 0) << c.name;
    EXPECT_EQ(clicked.BeepCount(), typed.BeepCount()) << c.name;
  }

  // Back from a screen, the menu's lines take clicks again; the screen's
  // places are gone with it.
  ScriptedDevice device;
  State state(device);
  ApplyFirstRunDefaults(state.settings);
  device.Click(3, 5).Press(keys::kEscape).Click(1, 7).Click(3, 6).Type("Z").Press(keys::kEscape).Press(keys::kEscape);
  MainMenu(state);
  EXPECT_EQ(state.settings.separator, "/***/Z");
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(device.ExhaustedReads(), 0);
}

}  // namespace
}  // namespace chvox
