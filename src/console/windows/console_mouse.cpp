/*
 * Turns the console's reports of buttons held into single presses, and its wheel turns into whole
 * notches. Take compares each report with the buttons kept from the last one and hands wheel turns
 * to Wheel, which keeps the part of a notch left over. Both carry state between calls, so events
 * must come in the order the console gave them.
 */
#include "console/windows/console_mouse.h"

#include <array>
#include <cstdlib>

#include "console/windows/console_key.h"

namespace chvox::windows {
namespace {

using Button = MouseEvent::Button;

constexpr uint32_t kButtons = mouse_button::kLeft | mouse_button::kRight | mouse_button::kMiddle;

struct ButtonBit {
  uint32_t bit;
  Button button;
};
constexpr std::array kButtonOrder{
    ButtonBit{mouse_button::kLeft, Button::kLeft},
    ButtonBit{mouse_button::kMiddle, Button::kMiddle},
    ButtonBit{mouse_button::kRight, Button::kRight},
};

uint8_t ModifiersOf(uint32_t controlKeys) {
  uint8_t modifiers = 0;
  if ((controlKeys & control_key::kShift) != 0) modifiers |= MouseEvent::kShift;
  if ((controlKeys & control_key::kAlt) != 0) modifiers |= MouseEvent::kAlt;
  if ((controlKeys & control_key::kCtrl) != 0) modifiers |= MouseEvent::kCtrl;
  return modifiers;
}

}  // namespace

std::optional<TranslatedMouse> MouseTranslation::Take(const MouseEventFields& event) {
  if ((event.flags & mouse_flag::kHorizontalWheeled) != 0) return std::nullopt;
  const bool onBuffer = event.column >= 0 && event.row >= 0;
  // The console's cells count from 0, the program's from 1: column 0 becomes 1.
  const MouseEvent where{Button::kLeft, ModifiersOf(event.controlKeys), static_cast<uint16_t>(event.column + 1),
                         static_cast<uint16_t>(event.row + 1)};
  if ((event.flags & mouse_flag::kWheeled) != 0) {
    // Taken before the cell is checked, so a turn off the buffer still counts towards the notch
    // kept.
    const std::optional<TranslatedMouse> turned = Wheel(event, where);
    return onBuffer ? turned : std::nullopt;
  }
  // With the left held (1) and a report of 3, only the right (2) is new.
  const uint32_t pressed = event.buttons & kButtons & ~held_;
  held_ = event.buttons & kButtons;
  // A motion brings no press: a button held as the mouse comes in was
  // pressed elsewhere.
  if ((event.flags & mouse_flag::kMoved) != 0 || pressed == 0 || !onBuffer) return std::nullopt;
  for (const ButtonBit& bit : kButtonOrder) {
    if ((pressed & bit.bit) == 0) continue;
    MouseEvent press = where;
    press.button = bit.button;
    return TranslatedMouse{press};
  }
  return std::nullopt;
}

// A fine wheel reports parts of a notch: they add up to one.
std::optional<TranslatedMouse> MouseTranslation::Wheel(const MouseEventFields& event, const MouseEvent& where) {
  // The high word is signed: 0xFF88 is -120, one notch down.
  wheel_ += static_cast<int16_t>(event.buttons >> 16);
  const int notches = wheel_ / kWheelNotch;
  // Two turns of 80 make 160: one notch, with 40 kept.
  wheel_ -= notches * kWheelNotch;
  if (notches == 0) return std::nullopt;
  MouseEvent turn = where;
  turn.button = notches > 0 ? Button::kWheelUp : Button::kWheelDown;
  return TranslatedMouse{turn, static_cast<unsigned>(std::abs(notches))};
}

}  // namespace chvox::windows
