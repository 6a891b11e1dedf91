/*
 * Feeds sequences of Windows console mouse records to a MouseTranslation and checks which presses
 * and wheel notches come out. Unlike a key, a mouse record has meaning only against those before
 * it: the translation remembers the buttons held and the part of a wheel notch not yet used. Each
 * case is therefore a list of steps taken in order by one translation, and Show turns both the
 * result and the expectation into text for comparison.
 */
#include "console/windows/console_mouse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/windows/console_key.h"

namespace chvox::windows {
namespace {

using Button = MouseEvent::Button;
using namespace mouse_button;
using namespace mouse_flag;

std::string Show(const std::optional<TranslatedMouse>& t) {
  if (!t) return "nothing";
  // Indexed by the Button value with no range check, so the names must stay in the enum's order
  // and a new button needs a name here.
  constexpr const char* kNames[] = {"left", "middle", "right", "wheel up", "wheel down"};
  return std::string(kNames[static_cast<int>(t->event.button)]) + " at " + std::to_string(t->event.column) + "," +
         std::to_string(t->event.row) + " modifiers " + std::to_string(t->event.modifiers) + " x" +
         std::to_string(t->times);
}

// The wheel's turn in dwButtonState's high word.
constexpr uint32_t Turn(int16_t delta) { return static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16; }

// An event lists column, row, buttons, control state and flags, with its cell counted from 0. An
// expected std::nullopt means the step must report nothing.
struct Step {
  MouseEventFields event;
  std::optional<TranslatedMouse> expected;
};

struct Case {
  const char* name;
  std::vector<Step> steps;  // through one translation, in order
};

// Column and row are the reported ones, counted from 1. MouseEvent takes its modifiers before the
// cell, unlike the parameters here.
constexpr TranslatedMouse At(Button button, uint16_t column, uint16_t row, uint8_t modifiers = 0, unsigned times = 1) {
  return {MouseEvent{button, modifiers, column, row}, times};
}

TEST(WindowsConsoleMouse, PressesAndTheWheelAsTheTerminalReportsThem) {
  // A press is a button newly down compared with the record before, so even records that report
  // nothing (a motion, a cell off the buffer) must update what is held. The fine wheel's case
  // traces the remainder: 40 + 40 + 60 is 140, one notch of 120 up with 20 left; 20 - 100 is -80,
  // not yet a notch; -80 - 40 is -120, one notch down.
  const Case cases[] = {
      {"a click: the press at its 1-based cell, the release nothing",
       {{{9, 4, kLeft, 0, 0}, At(Button::kLeft, 10, 5)}, {{9, 4, 0, 0, 0}, std::nullopt}}},
      {"the corners of the buffer",
       {{{0, 0, kLeft, 0, 0}, At(Button::kLeft, 1, 1)},
        {{0, 0, 0, 0, 0}, std::nullopt},
        {{79, 24, kLeft, 0, 0}, At(Button::kLeft, 80, 25)}}},
      {"the right and the middle buttons",
       {{{3, 2, kRight, 0, 0}, At(Button::kRight, 4, 3)},
        {{3, 2, 0, 0, 0}, std::nullopt},
        {{3, 2, kMiddle, 0, 0}, At(Button::kMiddle, 4, 3)}}},
      {"a second button pressed while the first is held",
       {{{1, 1, kLeft, 0, 0}, At(Button::kLeft, 2, 2)}, {{1, 1, kLeft | kRight, 0, 0}, At(Button::kRight, 2, 2)}}},
      {"the first button released while the second is held is no press",
       {{{1, 1, kLeft | kRight, 0, 0}, At(Button::kLeft, 2, 2)}, {{1, 1, kRight, 0, 0}, std::nullopt}}},
      {"a double click is a second press",
       {{{5, 5, kLeft, 0, 0}, At(Button::kLeft, 6, 6)},
        {{5, 5, 0, 0, 0}, std::nullopt},
        {{5, 5, kLeft, 0, kDoubleClick}, At(Button::kLeft, 6, 6)}}},
      {"a motion, with no button or with one held in from elsewhere, is none",
       {{{5, 5, 0, 0, kMoved}, std::nullopt},
        {{6, 5, kLeft, 0, kMoved}, std::nullopt},
        {{6, 5, kLeft, 0, 0}, std::nullopt},
        {{6, 5, 0, 0, 0}, std::nullopt},
        {{6, 5, kLeft, 0, 0}, At(Button::kLeft, 7, 6)}}},
      {"a drag past the press is none",
       {{{2, 2, kLeft, 0, 0}, At(Button::kLeft, 3, 3)}, {{3, 2, kLeft, 0, kMoved}, std::nullopt}}},
      {"the modifiers held, as the terminal's mouse counts them",
       {{{0, 0, kLeft, control_key::kShift, 0}, At(Button::kLeft, 1, 1, MouseEvent::kShift)},
        {{0, 0, 0, 0, 0}, std::nullopt},
        {{0, 0, kLeft, control_key::kRightAlt | control_key::kNumLock, 0}, At(Button::kLeft, 1, 1, MouseEvent::kAlt)},
        {{0, 0, 0, 0, 0}, std::nullopt},
        {{0, 0, kLeft, control_key::kLeftCtrl | control_key::kLeftAlt, 0},
         At(Button::kLeft, 1, 1, MouseEvent::kCtrl | MouseEvent::kAlt)}}},
      {"the wheel away from the user is up, towards down",
       {{{4, 7, Turn(120), 0, kWheeled}, At(Button::kWheelUp, 5, 8)},
        {{4, 7, Turn(-120), 0, kWheeled}, At(Button::kWheelDown, 5, 8)}}},
      {"notches turned at once come as many times",
       {{{0, 0, Turn(360), 0, kWheeled}, At(Button::kWheelUp, 1, 1, 0, 3)}}},
      {"a fine wheel's parts of a notch add up to one",
       {{{0, 0, Turn(40), 0, kWheeled}, std::nullopt},
        {{0, 0, Turn(40), 0, kWheeled}, std::nullopt},
        {{0, 0, Turn(60), 0, kWheeled}, At(Button::kWheelUp, 1, 1)},
        {{0, 0, Turn(-100), 0, kWheeled}, std::nullopt},
        {{0, 0, Turn(-40), 0, kWheeled}, At(Button::kWheelDown, 1, 1)}}},
      {"the wheel turned with a button held is the wheel, and the button no press again",
       {{{0, 0, kLeft, 0, 0}, At(Button::kLeft, 1, 1)},
        {{0, 0, kLeft | Turn(120), 0, kWheeled}, At(Button::kWheelUp, 1, 1)},
        {{0, 0, kLeft, 0, 0}, std::nullopt}}},
      {"the wheel's tilt is none", {{{0, 0, Turn(120), 0, kHorizontalWheeled}, std::nullopt}}},
      {"a button past the three is none", {{{0, 0, 0x0008, 0, 0}, std::nullopt}}},
      {"a cell off the buffer is none, and its button held",
       {{{-1, 3, kLeft, 0, 0}, std::nullopt}, {{0, 3, kLeft, 0, 0}, std::nullopt}}},
  };
  for (const Case& c : cases) {
    // A fresh translation for each case, since some end with a button held: after the drag case, a
    // shared one would see the next case's left press as no change.
    MouseTranslation translation;
    // The order matters, as each Take changes what the next one sees. A failed step doesn't stop
    // the case, so later failures may follow from the first; the message counts events from 1.
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(Show(translation.Take(c.steps[i].event)), Show(c.steps[i].expected)) << c.name << ", event " << i + 1;
  }
}

}  // namespace
}  // namespace chvox::windows
