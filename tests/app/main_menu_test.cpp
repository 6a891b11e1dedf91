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

}  // namespace
}  // namespace chvox
