#pragma once
// The keys of the Windows console as the PC keys they stand for. The console
// reports each key as a key event: its virtual key, the PC scan code, the
// character it types (after Shift, Caps Lock and the keyboard's layout) and
// the state of the modifier keys. Pure: a key event's fields in, a key out,
// the same keys as a terminal gives on Unix (console/key_decoder.h).
#include <cstdint>

#include "console/device.h"

namespace chvox::windows {

// The console's control-key state bits (dwControlKeyState).
namespace control_key {
inline constexpr uint32_t kRightAlt = 0x0001;
inline constexpr uint32_t kLeftAlt = 0x0002;
inline constexpr uint32_t kRightCtrl = 0x0004;
inline constexpr uint32_t kLeftCtrl = 0x0008;
inline constexpr uint32_t kShift = 0x0010;
inline constexpr uint32_t kNumLock = 0x0020;
inline constexpr uint32_t kScrollLock = 0x0040;
inline constexpr uint32_t kCapsLock = 0x0080;
inline constexpr uint32_t kEnhanced = 0x0100;  // a grey key of the enhanced keyboard
inline constexpr uint32_t kAlt = kLeftAlt | kRightAlt;
inline constexpr uint32_t kCtrl = kLeftCtrl | kRightCtrl;
}  // namespace control_key

// The virtual keys the translation names (the VK_ constants).
namespace virtual_key {
inline constexpr uint16_t kCancel = 0x03;  // Ctrl-Break
inline constexpr uint16_t kBack = 0x08;
inline constexpr uint16_t kTab = 0x09;
inline constexpr uint16_t kReturn = 0x0D;
inline constexpr uint16_t kMenu = 0x12;  // Alt
inline constexpr uint16_t kEscape = 0x1B;
inline constexpr uint16_t kSpace = 0x20;
inline constexpr uint16_t kPrior = 0x21;
inline constexpr uint16_t kNext = 0x22;
inline constexpr uint16_t kEnd = 0x23;
inline constexpr uint16_t kHome = 0x24;
inline constexpr uint16_t kLeft = 0x25;
inline constexpr uint16_t kUp = 0x26;
inline constexpr uint16_t kRight = 0x27;
inline constexpr uint16_t kDown = 0x28;
inline constexpr uint16_t kInsert = 0x2D;
inline constexpr uint16_t kDelete = 0x2E;
inline constexpr uint16_t kNumpad0 = 0x60;
inline constexpr uint16_t kNumpad9 = 0x69;
inline constexpr uint16_t kF1 = 0x70;
inline constexpr uint16_t kF10 = 0x79;
inline constexpr uint16_t kOemMinus = 0xBD;
}  // namespace virtual_key

// A key event's fields, as KEY_EVENT_RECORD holds them.
struct KeyEventFields {
  bool keyDown = true;
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;
  char16_t character = 0;
  uint32_t controlKeys = 0;
};

// What a key event means to the program: nothing (a release, a modifier
// alone, a key a PC has no code for), a key, or Ctrl-Break.
enum class KeyMeaning : uint8_t { kNothing, kKey, kBreak };

struct TranslatedKey {
  KeyMeaning meaning = KeyMeaning::kNothing;
  Key key{};
  bool operator==(const TranslatedKey&) const = default;
};

// Escape at once (the console reports it as a key, no sequence to wait
// for); Alt with a letter, digit or punctuation key as its DOS scan code;
// Ctrl with a key as its control code (Ctrl-C the ordinary code 3);
// Ctrl-backslash and the Ctrl-Break key as the break; text (typed, pasted, or composed with
// Alt and the keypad, which arrives with Alt's release) as its code page 437
// code. A modified cursor, editing or function key has no code, as on Unix.
TranslatedKey TranslateKeyEvent(const KeyEventFields& event);

}  // namespace chvox::windows
