#pragma once
// The progressive keyboard protocol's key events, as the PC keys they stand
// for. Once the program asks for it (the disambiguate flag), a terminal that
// speaks the protocol sends Escape, Alt and Ctrl with a key and the keypad as
// CSI number ; modifiers u, and the cursor and editing keys in their usual
// forms with the modifiers added; the rest stays text. Pure: parameters in,
// a key out.
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/device.h"

namespace chvox::key_event {

inline constexpr uint32_t kShift = 1;
inline constexpr uint32_t kAlt = 2;
inline constexpr uint32_t kCtrl = 4;

// A key sequence's parameters: the key's number, then 1 + the modifier bits.
struct KeyEvent {
  uint32_t number = 1;
  uint32_t modifiers = 0;  // the bits, Caps Lock and Num Lock cleared
};

// "number[:alternates][;modifiers[:event type]]", each part optional as the
// protocol allows; null for anything else (a third field, a key release, a
// number with a leading zero or out of range, other bytes).
std::optional<KeyEvent> Parse(std::string_view parameters);

// CSI number u: the key a PC gives for the same key and modifiers, or none
// where a PC has no such key.
std::optional<Key> UnicodeKey(const KeyEvent& event);

}  // namespace chvox::key_event
