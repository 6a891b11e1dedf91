#include "console/windows/console_key.h"

#include <array>
#include <optional>

#include "console/keys.h"
#include "text/cp437.h"

namespace chvox::windows {
namespace {

using control_key::kAlt;
using control_key::kCtrl;
using control_key::kShift;

constexpr TranslatedKey kNothing{};
constexpr TranslatedKey kBreak{KeyMeaning::kBreak};
constexpr TranslatedKey AKey(Key key) { return {KeyMeaning::kKey, key}; }

// The character Ctrl-\ types: Ctrl-Break, as the terminal's quit key is on Unix.
constexpr char16_t kCtrlBackslash = 0x1C;

// The cursor and editing keys and F1 to F10, by their virtual keys: the same
// key from the grey block or the keypad with Num Lock off.
struct NamedKey {
  uint16_t virtualKey;
  Key key;
};
constexpr std::array kNamedKeys{
    NamedKey{virtual_key::kUp, keys::kUp},         NamedKey{virtual_key::kDown, keys::kDown},
    NamedKey{virtual_key::kLeft, keys::kLeft},     NamedKey{virtual_key::kRight, keys::kRight},
    NamedKey{virtual_key::kHome, keys::kHome},     NamedKey{virtual_key::kEnd, keys::kEnd},
    NamedKey{virtual_key::kPrior, keys::kPageUp},  NamedKey{virtual_key::kNext, keys::kPageDown},
    NamedKey{virtual_key::kInsert, keys::kInsert}, NamedKey{virtual_key::kDelete, keys::kDelete},
};

std::optional<Key> NamedKeyOf(uint16_t virtualKey) {
  if (virtualKey >= virtual_key::kF1 && virtualKey <= virtual_key::kF10)
    return keys::FunctionKey(virtualKey - virtual_key::kF1 + 1);
  for (const NamedKey& named : kNamedKeys) {
    if (named.virtualKey == virtualKey) return named.key;
  }
  return std::nullopt;
}

// A character as the program's text: ASCII as its code (DEL and BS as
// Backspace), the rest as its code page 437 code where it has one.
TranslatedKey Text(char16_t character) {
  if (character == 0) return kNothing;
  if (character < 0x80) return AKey(keys::OfByte(static_cast<uint8_t>(character)));
  const std::optional<uint8_t> code = cp437::FromUnicode(character);
  return code && *code >= 0x80 ? AKey(keys::Code(*code)) : kNothing;
}

// Keys whose meaning the virtual key says, whatever character comes with
// them: Escape, Enter, Tab and Backspace as their legacy bytes give them on
// Unix (Shift and Ctrl change nothing but Shift-Tab; Alt gives Alt-Backspace
// and, with the others, no key), and the named keys, unmodified only.
std::optional<TranslatedKey> KeyByVirtualKey(const KeyEventFields& event) {
  const bool alt = (event.controlKeys & kAlt) != 0;
  switch (event.virtualKey) {
    case virtual_key::kBack:
      return AKey(alt ? keys::kAltBackspace : keys::kBackspace);
    case virtual_key::kEscape:
      return alt ? kNothing : AKey(keys::kEscape);
    case virtual_key::kReturn:
      return alt ? kNothing : AKey(keys::kEnter);
    case virtual_key::kTab:
      if (alt) return kNothing;
      return AKey((event.controlKeys & kShift) != 0 ? keys::kShiftTab : keys::kTab);
    default:
      break;
  }
  const std::optional<Key> named = NamedKeyOf(event.virtualKey);
  if (!named) return std::nullopt;
  return (event.controlKeys & (kAlt | kCtrl | kShift)) != 0 ? kNothing : AKey(*named);
}

// Alt with a key: the DOS scan code of its letter, digit or punctuation
// (keys.h), by the virtual key where that names a letter or digit, so that
// the key's own letter counts and not what a layout types with it. Alt with
// the keypad's digits composes a character, which comes with Alt's release.
TranslatedKey AltKey(const KeyEventFields& event) {
  const uint16_t vk = event.virtualKey;
  if (vk == virtual_key::kSpace) return AKey(keys::Code(' '));  // a PC's Alt-Space
  uint8_t ascii = 0;
  if (vk >= 'A' && vk <= 'Z') {
    ascii = static_cast<uint8_t>(vk - 'A' + 'a');
  } else if (vk >= '0' && vk <= '9') {
    ascii = static_cast<uint8_t>(vk);
  } else if (event.character >= 0x20 && event.character < 0x7F) {
    ascii = static_cast<uint8_t>(event.character);
  }
  const std::optional<Key> key = keys::Alt(ascii);
  return key ? AKey(*key) : kNothing;
}

// Ctrl with a key: the control code the console made of it (Ctrl-A 1, Ctrl-C
// 3, Ctrl-[ Escape), and the three a PC gives that the console leaves
// without a character: Ctrl-2 (and Ctrl-Space, as terminals send it) as
// Ctrl-@, Ctrl-6 as 30, Ctrl-minus as 31.
TranslatedKey CtrlKey(const KeyEventFields& event) {
  switch (event.virtualKey) {
    case virtual_key::kSpace:
    case '2':
      return AKey(keys::kCtrlAt);
    case '6':
      return event.character == 0 ? AKey(keys::Code(30)) : Text(event.character);
    case virtual_key::kOemMinus:
      return event.character == 0 ? AKey(keys::Code(31)) : Text(event.character);
    default:
      return Text(event.character);
  }
}

}  // namespace

TranslatedKey TranslateKeyEvent(const KeyEventFields& event) {
  // A character composed with Alt and the keypad comes with Alt's release;
  // so does a pasted character the keyboard's layout has no key for.
  if (!event.keyDown) return event.virtualKey == virtual_key::kMenu ? Text(event.character) : kNothing;
  if (event.virtualKey == virtual_key::kCancel) return kBreak;
  const bool alt = (event.controlKeys & kAlt) != 0;
  const bool ctrl = (event.controlKeys & kCtrl) != 0;
  if (event.character == kCtrlBackslash && !alt) return kBreak;
  // AltGr, which Windows reports as Ctrl with Right Alt: what it types is text.
  if (alt && ctrl && event.character >= 0x20 && event.virtualKey != virtual_key::kBack) return Text(event.character);
  if (const std::optional<TranslatedKey> key = KeyByVirtualKey(event)) return *key;
  if (alt) {
    if (ctrl || (event.virtualKey >= virtual_key::kNumpad0 && event.virtualKey <= virtual_key::kNumpad9))
      return kNothing;
    return AltKey(event);
  }
  if (ctrl) return CtrlKey(event);
  return Text(event.character);
}

}  // namespace chvox::windows
