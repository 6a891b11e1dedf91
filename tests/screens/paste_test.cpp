// Pasted text goes into text fields only: on the menu, a Yes/No item or a
// colour screen a paste is ignored whole, whatever it holds.
#include <gtest/gtest.h>

#include <string>

#include "app/main_menu.h"
#include "screens/screens.h"
#include "support/screen_session.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::Char;
using test::TrimmedRow;

// What a paste would do if it were read as keys: open screens, answer Yes,
// leave (27 never comes out of a real paste, but the reader must not care).
const std::string kCommands =
    "1y3\x1b"
    "4Y2\x1b";

TEST(PasteTest, OnTheMenuIsIgnoredWhole) {
  ScriptedDevice device;
  State state(device);
  ApplyFirstRunDefaults(state.settings);
  const SettingsRecord before = state.settings;
  device.Paste(kCommands);
  device.Press(keys::kEscape);
  MainMenu(state);
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(device.ExhaustedReads(), 0) << "a screen opened and took the Escape";
  EXPECT_EQ(state.settings, before);
  EXPECT_EQ(TrimmedRow(state.console, 5), "  1) General options config");
}

TEST(PasteTest, OnAYesNoItemIsIgnoredWholeAndIntoAFieldIsTyped) {
  test::ScreenSession<GeneralOptionsScreen> s;
  const SettingsRecord before = s.state.settings;
  s.device.Paste(kCommands);  // on answer 1
  // Down to answer 2, paste there; Down to the first field, paste into it.
  s.device.Press(keys::kDown).Paste("yes").Press(keys::kDown).Paste("12");
  // On to the path, emptied by Backspace, and a path pasted in.
  s.device.Press(keys::kDown).Press(keys::kDown);
  for (size_t i = 0; i < before.outputPath.size(); ++i) s.device.Press(keys::kBackspace);
  s.device.Paste("D:\\NEWS\\OUT\\");
  s.Run({});
  EXPECT_EQ(s.state.settings.useHostMorePrompt, before.useHostMorePrompt);
  EXPECT_EQ(s.state.settings.disableStopKey, before.disableStopKey);
  EXPECT_EQ(s.state.settings.bulletinsBeforeStop, 12);
  EXPECT_EQ(s.state.settings.outputPath, "D:\\NEWS\\OUT\\");
  EXPECT_EQ(s.device.BeepCount(), 0);
}

TEST(PasteTest, OnAColourScreenIsIgnoredWhole) {
  for (void (*screen)(State&) : {TextColorScreen, BackColorScreen}) {
    ScriptedDevice device;
    State state(device);
    ApplyFirstRunDefaults(state.settings);
    const SettingsRecord before = state.settings;
    device.Paste(kCommands);
    device.Press(keys::kRight);
    device.Paste(kCommands);
    device.Press(keys::kEscape);
    screen(state);
    EXPECT_EQ(device.KeysLeft(), 0u);
    // Only the Right acted: the first slot's colour went up by one.
    SettingsRecord expected = before;
    if (screen == TextColorScreen) {
      expected.fgText = static_cast<int16_t>(before.fgText + 1);
    } else {
      expected.bgText = static_cast<int16_t>(before.bgText + 1);
    }
    EXPECT_EQ(state.settings, expected);
  }
}

}  // namespace
}  // namespace chvox
