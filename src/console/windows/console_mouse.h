#pragma once
// The mouse of the Windows console as the program's mouse events. The console
// reports the mouse as mouse events: the buffer's cell under it (0-based),
// the buttons held down, the modifier keys, and whether it moved, was
// double-clicked or turned its wheel. Pure, so that it is tested everywhere:
// the events' fields in, the presses and wheel turns out, as the terminal
// reports them on Unix (console/ansi/mouse_report.h).
#include <cstdint>
#include <optional>

#include "console/device.h"

namespace chvox::windows {

// The buttons held (dwButtonState's low word, the FROM_LEFT_ and RIGHTMOST
// bits); its high word is the wheel's turn, in steps of kWheelNotch, away
// from the user positive.
namespace mouse_button {
inline constexpr uint32_t kLeft = 0x0001;
inline constexpr uint32_t kRight = 0x0002;
inline constexpr uint32_t kMiddle = 0x0004;
}  // namespace mouse_button

// What an event is besides a change of the buttons (dwEventFlags; none: a
// button pressed or released).
namespace mouse_flag {
inline constexpr uint32_t kMoved = 0x0001;
inline constexpr uint32_t kDoubleClick = 0x0002;
inline constexpr uint32_t kWheeled = 0x0004;
inline constexpr uint32_t kHorizontalWheeled = 0x0008;
}  // namespace mouse_flag

inline constexpr int kWheelNotch = 120;  // WHEEL_DELTA

// A mouse event's fields, as MOUSE_EVENT_RECORD holds them.
struct MouseEventFields {
  int16_t column = 0;
  int16_t row = 0;
  uint32_t buttons = 0;
  uint32_t controlKeys = 0;  // as a key event's (console_key.h)
  uint32_t flags = 0;
};

// An event for the program and how many times it came (the wheel's notches).
struct TranslatedMouse {
  MouseEvent event;
  unsigned times = 1;
  bool operator==(const TranslatedMouse&) const = default;
};

// The console says which buttons are held, not which changed: a press is a
// button held that was not at its last change of the buttons, so the
// translation keeps what it last saw.
class MouseTranslation {
 public:
  // A button pressed (the left before the middle before the right, where
  // one event brings more), or the wheel turned up or down a notch or more;
  // null for a release, a motion (a button held while the mouse moves in is
  // no press), the wheel's tilt, part of a notch, a cell off the buffer.
  std::optional<TranslatedMouse> Take(const MouseEventFields& event);

 private:
  std::optional<TranslatedMouse> Wheel(const MouseEventFields& event, const MouseEvent& where);

  uint32_t held_ = 0;
  int wheel_ = 0;  // a turn short of a notch, kept for the next
};

}  // namespace chvox::windows
