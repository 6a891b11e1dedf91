#include "console/ansi/key_event.h"

#include <algorithm>
#include <array>

#include "console/keys.h"
#include "text/cp437.h"

namespace chvox::key_event {
namespace {

// Caps Lock and Num Lock ride along with any key (kitty sends Escape with Num
// Lock on as CSI 27;129 u); they change nothing a PC reports here.
constexpr uint32_t kLocks = 64 | 128;
// The largest number a key can have (the Unicode range).
constexpr uint32_t kLargestNumber = 0x10FFFF;

constexpr uint32_t kEscapeNumber = 27;
constexpr uint32_t kEnterNumber = 13;
constexpr uint32_t kTabNumber = 9;
constexpr uint32_t kBackspaceNumber = 127;

// A decimal number without a leading zero; empty gives `empty`.
std::optional<uint32_t> Number(std::string_view digits, uint32_t empty) {
  if (digits.empty()) return empty;
  if (digits.size() > 7 || (digits.size() > 1 && digits[0] == '0') ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<uint32_t>(c - '0');
  return value <= kLargestNumber ? std::optional(value) : std::nullopt;
}

// The part before the first `separator`, and what follows it.
std::pair<std::string_view, std::string_view> Split(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

// The keypad's own numbers, 57399 to 57427: its digits and signs, or with Num
// Lock off the cursor and editing keys they are marked with.
constexpr uint32_t kFirstKeypad = 57399;
constexpr std::array<std::optional<Key>, 29> kKeypad{
    keys::Code('0'), keys::Code('1'), keys::Code('2'), keys::Code('3'), keys::Code('4'), keys::Code('5'),
    keys::Code('6'), keys::Code('7'), keys::Code('8'), keys::Code('9'), keys::Code('.'), keys::Code('/'),
    keys::Code('*'), keys::Code('-'), keys::Code('+'), keys::kEnter,    keys::Code('='), keys::Code(','),
    keys::kLeft,     keys::kRight,    keys::kUp,       keys::kDown,     keys::kPageUp,   keys::kPageDown,
    keys::kHome,     keys::kEnd,      keys::kInsert,   keys::kDelete,
    std::nullopt,  // the middle key with Num Lock off: as its legacy CSI E, no key on a PC here
};

// Ctrl with a printable key: the control byte terminals send for it, as
// most of them map it; a key without one is itself.
uint8_t ControlByte(uint8_t ascii) {
  if (ascii >= 'a' && ascii <= 'z') return static_cast<uint8_t>(ascii - 'a' + 1);
  switch (ascii) {
    case ' ':
    case '@':
    case '2':
      return 0;
    case '[':
    case '3':
      return 27;
    case '\\':
    case '4':
      return 28;
    case ']':
    case '5':
      return 29;
    case '^':
    case '~':
    case '6':
      return 30;
    case '_':
    case '/':
    case '7':
      return 31;
    case '?':
    case '8':
      return 127;
    default:
      return ascii;
  }
}

// Escape, Enter, Tab and Backspace, as their legacy bytes give them: Shift
// and Ctrl change nothing but Shift-Tab; Alt gives Alt-Backspace, and with
// the others two keys on a PC, which no screen reads: none.
std::optional<Key> ControlKey(uint32_t number, uint32_t modifiers) {
  if (number == kBackspaceNumber) return modifiers & kAlt ? keys::kAltBackspace : keys::kBackspace;
  if (modifiers & kAlt) return std::nullopt;
  if (number == kTabNumber) return modifiers & kShift ? keys::kShiftTab : keys::kTab;
  return number == kEscapeNumber ? keys::kEscape : keys::kEnter;
}

// A printable ASCII key: as typed, shifted (a letter), with Alt (its scan
// code; Alt-Space is a space on a PC) or with Ctrl (its control byte).
std::optional<Key> TextKey(uint8_t ascii, uint32_t modifiers) {
  if ((modifiers & kAlt) && (modifiers & kCtrl)) return std::nullopt;
  if (modifiers & kAlt) return ascii == ' ' ? keys::Code(' ') : keys::Alt(ascii);
  if (modifiers & kCtrl) return keys::OfByte(ControlByte(ascii));
  if (modifiers & kShift) {
    // Only a letter's shifted form is known without the keyboard's layout.
    if (ascii < 'a' || ascii > 'z') return std::nullopt;
    return keys::Code(static_cast<uint8_t>(ascii - 'a' + 'A'));
  }
  return keys::Code(ascii);
}

}  // namespace

std::optional<KeyEvent> Parse(std::string_view parameters) {
  const auto [keyField, rest] = Split(parameters, ';');
  // A third field, the key's text, comes only when asked for.
  if (rest.find(';') != std::string_view::npos) return std::nullopt;
  const std::optional<uint32_t> number = Number(Split(keyField, ':').first, 1);
  const auto [modifierText, eventText] = Split(rest, ':');
  const std::optional<uint32_t> modifiers = Number(modifierText, 1);
  const std::optional<uint32_t> event = Number(eventText, 1);
  // Press and repeat act; a release (3) is no key.
  if (!number || !modifiers || *modifiers == 0 || !event || *event == 0 || *event > 2) return std::nullopt;
  return KeyEvent{*number, (*modifiers - 1) & ~kLocks};
}

std::optional<Key> UnicodeKey(const KeyEvent& event) {
  // Super, Hyper and Meta: no PC key has them.
  if (event.modifiers & ~(kShift | kAlt | kCtrl)) return std::nullopt;
  const uint32_t number = event.number;
  if (number >= kFirstKeypad && number < kFirstKeypad + kKeypad.size())
    return event.modifiers == 0 ? kKeypad[number - kFirstKeypad] : std::nullopt;
  if (number == kEscapeNumber || number == kEnterNumber || number == kTabNumber || number == kBackspaceNumber)
    return ControlKey(number, event.modifiers);
  if (number >= 0x20 && number < 0x7F) return TextKey(static_cast<uint8_t>(number), event.modifiers);
  // A character beyond ASCII, typed as text: its code page 437 code.
  if (number >= 0x80 && (event.modifiers & ~kShift) == 0) {
    const std::optional<uint8_t> code = cp437::FromUnicode(static_cast<char32_t>(number));
    if (code && *code >= 0x80) return keys::Code(*code);
  }
  return std::nullopt;
}

}  // namespace chvox::key_event
