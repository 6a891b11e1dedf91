#include "console/click_map.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using Button = MouseEvent::Button;

constexpr MouseEvent Press(uint16_t column, uint16_t row, uint8_t modifiers = 0) {
  return MouseEvent{Button::kLeft, modifiers, column, row};
}

// A menu line of columns 3 to 20 on row 5, and three items: two rows whole
// and one answer of three columns.
constexpr std::array kPlaces{
    KeyPlace(5, 3, 20, '1'),
    ItemPlace(7, 1),
    ItemPlace(9, 3),
    ItemPlace(4, 2, 61, 63),
};

std::string Show(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) text += (key.code ? std::to_string(key.code) : "0+" + std::to_string(key.scan)) + ' ';
  return text;
}

TEST(KeysOfClick, AClickIsThePlacesKeyOrTheMovesToItsItemAndTheWheelUpOrDown) {
  struct Case {
    const char* name;
    uint8_t current;
    MouseEvent event;
    std::vector<Key> keys;
  };
  const std::vector<Key> none;
  const Case cases[] = {
      {"a line's key, at its first column", 1, Press(3, 5), {keys::Code('1')}},
      {"a line's key, at its last column", 1, Press(20, 5), {keys::Code('1')}},
      {"beside the line", 1, Press(2, 5), none},
      {"past the line", 1, Press(21, 5), none},
      {"an item below: Down to it", 1, Press(80, 9), {keys::kDown, keys::kDown}},
      {"an item above: Up to it", 3, Press(1, 7), {keys::kUp, keys::kUp}},
      {"the current item: nothing", 2, Press(62, 4), none},
      {"an answer's columns only", 1, Press(60, 4), none},
      {"an answer's last column", 1, Press(63, 4), {keys::kDown}},
      {"a row no place has", 1, Press(1, 8), none},
      {"a cell past the console's", 1, Press(3, 300), none},
      {"the middle button", 1, MouseEvent{Button::kMiddle, 0, 1, 9}, none},
      {"the right button", 1, MouseEvent{Button::kRight, 0, 1, 9}, none},
      {"Shift held: the terminal's own", 1, Press(1, 9, MouseEvent::kShift), none},
      {"Alt held", 1, Press(1, 9, MouseEvent::kAlt), none},
      {"Ctrl held", 1, Press(3, 5, MouseEvent::kCtrl), none},
      {"the wheel up, anywhere", 2, MouseEvent{Button::kWheelUp, 0, 40, 24}, {keys::kUp}},
      {"the wheel down, on a place", 2, MouseEvent{Button::kWheelDown, 0, 3, 5}, {keys::kDown}},
      {"the wheel with Ctrl: the terminal's own", 2, MouseEvent{Button::kWheelDown, MouseEvent::kCtrl, 3, 5}, none},
  };
  for (const Case& c : cases) {
    const uint8_t current = c.current;
    EXPECT_EQ(Show(KeysOfClick(ClickMap{kPlaces, &current}, c.event)), Show(c.keys)) << c.name;
  }
  // Without a current item an item's place stands for nothing; a key still does.
  EXPECT_EQ(Show(KeysOfClick(ClickMap{kPlaces}, Press(1, 7))), "");
  EXPECT_EQ(Show(KeysOfClick(ClickMap{kPlaces}, Press(4, 5))), Show({keys::Code('1')}));
  EXPECT_EQ(Show(KeysOfClick(ClickMap{}, Press(4, 5))), "");
}

// The console reads a click as its keys, an extended one as 0 and its scan
// code, with the current item as it is when the click is read.
TEST(ConsoleClicks, AClickReadsAsItsKeysFromTheItemCurrentThen) {
  ScriptedDevice device;
  Console console(device);
  uint8_t current = 1;
  console.SetClicks(ClickMap{kPlaces, &current});
  device.Click(1, 9).Type("a").Click(1, 9).Click(4, 5);
  EXPECT_EQ(console.ReadKeyCode(), 0);
  EXPECT_EQ(console.ReadKeyCode(), scan_code::kDown);
  current = 2;
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKeyCode(), 0);
  EXPECT_EQ(console.ReadKeyCode(), scan_code::kDown);
  EXPECT_EQ(console.ReadKeyCode(), 'a');
  current = 3;
  // The click on the current item stands for nothing and is passed over.
  EXPECT_EQ(console.ReadKeyCode(), '1');
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(device.BeepCount(), 0);
}

TEST(ConsoleClicks, AScreensMapHoldsWhileItRunsAndTheOneBeforeItAfter) {
  ScriptedDevice device;
  Console console(device);
  constexpr std::array kMenu{KeyPlace(5, 1, 80, '3')};
  constexpr std::array kScreen{KeyPlace(5, 1, 80, '4')};
  console.SetClicks(ClickMap{kMenu});
  device.Click(1, 5).Click(1, 5);
  {
    const ClicksWhileShown screen(console, ClickMap{kScreen});
    EXPECT_EQ(console.ReadKeyCode(), '4');
  }
  EXPECT_EQ(console.ReadKeyCode(), '3');
}

// A wait that drops the type-ahead drops clicks with it, those that stand
// for keys and those that stand for none, and waits for no key after them.
TEST(ConsoleClicks, DroppingTheTypeAheadDropsClicksWithoutWaitingForAKey) {
  ScriptedDevice device;
  Console console(device);
  uint8_t current = 1;
  console.SetClicks(ClickMap{kPlaces, &current});
  device.Click(1, 9).Click(1, 1).Press(keys::kUp);
  EXPECT_EQ(console.ReadKeyCode(), 0);  // the first of the click's Downs
  EXPECT_EQ(console.DropTypeAhead(), Outcome::kDone);
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(device.ExhaustedReads(), 0);
  EXPECT_FALSE(console.KeyWaiting());
}

}  // namespace
}  // namespace chvox
