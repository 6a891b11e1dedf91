// A click on a settings screen acts as the keys it stands for, and nothing
// else: each row runs a screen on a script with the mouse and again on the
// keys the row says it stands for, and the two runs must leave the same
// picture, cursor, settings and beeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "screens/screens.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using Button = MouseEvent::Button;
using Screen = void (*)(State&);
using Script = std::function<void(ScriptedDevice&)>;

// What a run left behind.
struct RunResult {
  ScreenCells cells{};
  int column = 0;
  int row = 0;
  SettingsRecord settings;
  int beeps = 0;
  bool operator==(const RunResult&) const = default;
};

// `script`, then an Escape that must end the screen.
RunResult Run(Screen screen, const Script& script) {
  ScriptedDevice device;
  State state(device);
  ApplyFirstRunDefaults(state.settings);
  state.settings.disableStopKey = 1;  // one Yes, one No: a toggle would show
  script(device);
  device.Press(keys::kEscape);
  screen(state);
  // The Escape is the last key queued, so a screen that ended sooner would leave at least that key
  // behind.
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(device.ExhaustedReads(), 0);
  RunResult result;
  state.console.ReadScreenCells(result.cells);
  result.column = state.console.CursorColumn();
  result.row = state.console.CursorRow();
  result.settings = state.settings;
  result.beeps = device.BeepCount();
  return result;
}

// The keys are copied into the returned function, because it runs later, inside Run, when the
// caller's list is gone.
Script Keys(std::vector<Key> keys) {
  return [keys](ScriptedDevice& device) {
    for (const Key& key : keys) device.Press(key);
  };
}
// Plays two scripts in order on the same device. Longer scripts nest it, as in Then(a, Then(b,
// c)).
Script Then(Script first, Script second) {
  return [first, second](ScriptedDevice& device) {
    first(device);
    second(device);
  };
}
Script Click(int column, int row) {
  return [column, row](ScriptedDevice& device) { device.Click(column, row); };
}
// Queues a mouse event with its button and modifiers spelled out, for the wheel, the other buttons
// and modified clicks. Columns and rows count from 1, and the casts to 16 bits are there because
// braces refuse a narrowing int.
Script Mouse(Button button, int column, int row, uint8_t modifiers = 0) {
  return [=](ScriptedDevice& device) {
    device.Mouse(MouseEvent{button, modifiers, static_cast<uint16_t>(column), static_cast<uint16_t>(row)});
  };
}
// The cast to unsigned comes first because a plain char may be signed, and a character above 127
// would then turn negative.
Key Char(char c) { return keys::Code(static_cast<uint8_t>(c)); }

// One row of a table: a script with the mouse and the keys that must have the same effect. An
// empty standsFor says the mouse input does nothing, since the keyed run then consists of the
// closing Escape alone.
struct Case {
  const char* name;
  Screen screen;
  Script withMouse;
  std::vector<Key> standsFor;
};

// Runs each case twice, each time on a new device and state, so nothing carries over from the
// clicked run to the keyed one. Pictures and settings are compared inside EXPECT_TRUE, which keeps
// a failure to a short message instead of a dump of both values.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const RunResult clicked = Run(c.screen, c.withMouse);
    const RunResult keyed = Run(c.screen, Keys(c.standsFor));
    EXPECT_TRUE(clicked.cells == keyed.cells) << c.name << ": the pictures differ";
    EXPECT_EQ(clicked.column, keyed.column) << c.name;
    EXPECT_EQ(clicked.row, keyed.row) << c.name;
    EXPECT_TRUE(clicked.settings == keyed.settings) << c.name << ": the settings differ";
    EXPECT_EQ(clicked.beeps, keyed.beeps) << c.name;
  }
}

const Key kUp = keys::kUp;
const Key kDown = keys::kDown;
const Key kRight = keys::kRight;

// Answers in columns 61 to 63 of rows 3 and 4; the text fields' values on
// rows 7, 10, 13 and 16, their prompts on the rows above.
TEST(Clicks, OnTheGeneralOptionsAnAnswerOrAFieldIsMovedToWithUpAndDown) {
  // Items count from the top: the answers are 1 and 2, the fields on rows 7, 10, 13 and 16 are 3
  // to 6. A click on row 13 is thus item 5, four Downs from the start. After one Up, which wraps
  // to item 6, a click on row 10 is two more Ups to item 4. The key typed after a click shows in
  // the settings or the picture which item was reached.
  const Screen screen = GeneralOptionsScreen;
  Check({
      {"the second answer", screen, Then(Click(61, 4), Keys({Char('n')})), {kDown, Char('n')}},
      {"its last column", screen, Then(Click(63, 4), Keys({Char('n')})), {kDown, Char('n')}},
      {"a field, edited at once",
       screen,
       Then(Click(30, 13), Keys({Char('X')})),
       {kDown, kDown, kDown, kDown, Char('X')}},
      {"the last field",
       screen,
       Then(Click(80, 16), Keys({keys::kBackspace, Char('#')})),
       {kDown, kDown, kDown, kDown, kDown, keys::kBackspace, Char('#')}},
      {"up from a field to the first answer, past the second",
       screen,
       Then(Keys({kDown, kDown, kDown}), Then(Click(62, 3), Keys({Char('y')}))),
       {kDown, kDown, kDown, kUp, kUp, kUp, Char('y')}},
      {"up from a field to the second answer, left light cyan",
       screen,
       Then(Keys({kDown, kDown}), Click(61, 4)),
       {kDown, kDown, kUp}},
      {"from field to field",
       screen,
       Then(Keys({kUp}), Then(Click(1, 10), Keys({Char('7')}))),
       {kUp, kUp, kUp, Char('7')}},
      {"the wheel",
       screen,
       Then(Mouse(Button::kWheelDown, 5, 22), Then(Mouse(Button::kWheelDown, 40, 1), Mouse(Button::kWheelUp, 1, 1))),
       {kDown, kDown, kUp}},
      {"the current answer", screen, Click(62, 3), {}},
      {"the current field", screen, Then(Keys({kUp}), Click(1, 16)), {kUp}},
      {"an answer's question", screen, Then(Click(1, 4), Click(60, 4)), {}},
      {"past an answer", screen, Click(64, 4), {}},
      {"a field's prompt", screen, Then(Click(1, 12), Click(50, 6)), {}},
      {"the title, an empty row, the help box", screen, Then(Click(3, 1), Then(Click(3, 8), Click(10, 22))), {}},
      {"past the console", screen, Then(Click(81, 4), Click(1, 26)), {}},
      {"Shift, Ctrl and Alt with a click",
       screen,
       Then(Mouse(Button::kLeft, 1, 13, MouseEvent::kShift),
            Then(Mouse(Button::kLeft, 1, 13, MouseEvent::kCtrl), Mouse(Button::kLeft, 1, 13, MouseEvent::kAlt))),
       {}},
      {"the middle and right buttons", screen, Then(Mouse(Button::kMiddle, 1, 13), Mouse(Button::kRight, 61, 4)), {}},
  });
}

// The three fields' values on rows 4, 7 and 10.
TEST(Clicks, OnTheStringSettingsAFieldIsMovedToWithUpAndDown) {
  // After one Up the highlight has wrapped from the first field to the third, so the click on row
  // 4 adds two Ups and the row lists three. The wheel turns over row 15, where no field's value
  // is: it steps from the current field, wherever the mouse is.
  const Screen screen = StringSettingsScreen;
  Check({
      {"the last field", screen, Then(Click(5, 10), Keys({Char('Z')})), {kDown, kDown, Char('Z')}},
      {"back to the first",
       screen,
       Then(Keys({kUp}), Then(Click(80, 4), Keys({Char('Z')}))),
       {kUp, kUp, kUp, Char('Z')}},
      {"the wheel", screen, Mouse(Button::kWheelUp, 1, 15), {kUp}},
      {"the current field, a prompt, the help box", screen, Then(Click(1, 4), Then(Click(1, 6), Click(5, 23))), {}},
  });
}

// The seven prompts on rows 3 to 9; the preview below on rows 11 to 18.
TEST(Clicks, OnTheColourScreensAnItemIsMovedToWithUpAndDown) {
  // An item's number is its row less 2: row 8 is item 6, five Downs from the first. Row 9 and then
  // row 3 are six Downs and six Ups. The Right that follows changes the colour of the item
  // reached, so a click that landed on the wrong one shows in the settings.
  for (const Screen screen : {TextColorScreen, BackColorScreen}) {
    Check({
        {"an item below", screen, Then(Click(1, 8), Keys({kRight})), {kDown, kDown, kDown, kDown, kDown, kRight}},
        {"down to the last and up to the first",
         screen,
         Then(Click(80, 9), Then(Click(40, 3), Keys({kRight}))),
         {kDown, kDown, kDown, kDown, kDown, kDown, kUp, kUp, kUp, kUp, kUp, kUp, kRight}},
        {"the wheel up wraps as Up does", screen, Then(Mouse(Button::kWheelUp, 30, 15), Keys({kRight})), {kUp, kRight}},
        {"the current item", screen, Click(1, 3), {}},
        {"the title, the row under the items, the preview, the help box",
         screen,
         Then(Click(1, 1), Then(Click(1, 10), Then(Click(10, 15), Click(10, 22)))),
         {}},
        {"a modified click", screen, Mouse(Button::kLeft, 1, 6, MouseEvent::kShift), {}},
    });
  }
}

}  // namespace
}  // namespace chvox
