/*
 * Checks how one Windows console key record (down flag, virtual key, scan code, character, control
 * state) becomes a key, a break or nothing. Each test hands Check a table of rows; Check passes a
 * row's event to TranslateKeyEvent and compares the result with the expected one after Show has
 * turned both into text. A row stands alone, because the call is given one event and no earlier
 * state, so rows can be added or reordered freely. Together the tables fix which part of a record
 * wins when virtual key, character and modifiers disagree.
 */
#include "console/windows/console_key.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"

namespace chvox::windows {
namespace {

using namespace control_key;
using namespace virtual_key;

constexpr TranslatedKey K(Key key) { return {KeyMeaning::kKey, key}; }
constexpr TranslatedKey Code(uint8_t code) { return K(keys::Code(code)); }
// Built from the type's own defaults, so the "no key" rows rely on a default TranslatedKey meaning
// kNothing.
constexpr TranslatedKey kNone{};
// The key member stays at its default; Show prints no key for a break, so a stray key in the
// result would not fail a row.
constexpr TranslatedKey kBreakKey{KeyMeaning::kBreak};

// Turns a result into text so that a failed row prints something readable, and so that equality
// here means equal text, not equal members.
std::string Show(const TranslatedKey& t) {
  switch (t.meaning) {
    case KeyMeaning::kNothing:
      return "nothing";
    case KeyMeaning::kBreak:
      return "break";
    case KeyMeaning::kKey:
      break;
  }
  // A non-zero code hides the scan code: 'a' shows as "97" whatever its scan is, so a wrong scan
  // beside a right code goes unnoticed. With code 0 the scan tells keys apart, as in "0+72" for
  // scan 72.
  return t.key.code ? std::to_string(t.key.code) : "0+" + std::to_string(t.key.scan);
}

struct Case {
  const char* name;
  KeyEventFields event;
  TranslatedKey expected;
};

// The arguments follow the member order of KeyEventFields, with the down flag put in front.
// Leaving out state means no modifier and no lock key is on.
KeyEventFields Down(uint16_t vk, uint16_t scan, char16_t ch, uint32_t state = 0) { return {true, vk, scan, ch, state}; }
KeyEventFields Up(uint16_t vk, uint16_t scan, char16_t ch, uint32_t state = 0) { return {false, vk, scan, ch, state}; }

// Uses EXPECT, not ASSERT, so one bad row doesn't hide those after it. Failures are all reported
// at this same place in the source, which is why the row's name is added to the message.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Show(TranslateKeyEvent(c.event)), Show(c.expected)) << c.name;
}

// The records are those wine's console gave for the keys tmux sent, and
// those a Windows console gives (AltGr, the Alt and keypad composition, the
// Ctrl-Break key).
TEST(WindowsConsoleKey, TextAndItsControlCodes) {
  // The character decides where there is one: U+00E9 becomes 130, its code page 437 code. U+263A
  // is refused because its place in that page is code 1, which would read as Ctrl-A. When Ctrl
  // leaves the character 0, the virtual key has to supply the code: '6' stands for '^', and 0x5E &
  // 0x1F is 30; minus stands for '_', and 0x5F & 0x1F is 31. AltGr arrives as right Alt with left
  // Ctrl, so that pair must not be taken for an Alt or a Ctrl key.
  Check({
      {"a letter", Down('A', 0x1E, u'a'), Code('a')},
      {"a shifted letter", Down('A', 0x1E, u'A', kShift), Code('A')},
      {"Caps Lock and Num Lock change nothing the character does not say", Down('A', 0x1E, u'A', kCapsLock | kNumLock),
       Code('A')},
      {"a digit from the keypad", Down(kNumpad0 + 7, 0x47, u'7', kNumLock), Code('7')},
      {"a character beyond ASCII, by its code page 437 code", Down(0, 0, u'\u00E9'), Code(130)},
      {"another", Down(0, 0, u'\u00FC'), Code(129)},
      {"a glyph that looks like a control code's is no key", Down(0, 0, u'\u263A'), kNone},
      {"a character code page 437 lacks", Down(0, 0, u'\u20AC'), kNone},
      {"half a surrogate pair", Down(0, 0, u'\xD83D'), kNone},
      {"a character sent as a packet (SendInput)", Down(0xE7, 0, u'x'), Code('x')},
      {"Ctrl-A", Down('A', 0x1E, 1, kLeftCtrl), Code(1)},
      {"Ctrl-C is the ordinary code 3", Down('C', 0x2E, 3, kLeftCtrl), Code(3)},
      {"Ctrl-C with the right Ctrl", Down('C', 0x2E, 3, kRightCtrl | kEnhanced), Code(3)},
      {"Ctrl-H is Backspace, as the byte is on Unix", Down('H', 0x23, 8, kLeftCtrl), K(keys::kBackspace)},
      {"Ctrl-S and Ctrl-Q are keys", Down('S', 0x1F, 0x13, kLeftCtrl), Code(0x13)},
      {"Ctrl-[ is Escape", Down(0xDB, 0x1A, 0x1B, kLeftCtrl), K(keys::kEscape)},
      {"Ctrl-]", Down(0xDD, 0x1B, 0x1D, kLeftCtrl), Code(0x1D)},
      {"Ctrl-Space is Ctrl-@, as terminals send it", Down(kSpace, 0x39, u' ', kLeftCtrl), K(keys::kCtrlAt)},
      {"Ctrl-2 (Ctrl-@) as a PC gives it", Down('2', 0x03, 0, kLeftCtrl | kShift), K(keys::kCtrlAt)},
      {"Ctrl-6", Down('6', 0x07, 0, kLeftCtrl), Code(30)},
      {"Ctrl-minus", Down(kOemMinus, 0x0C, 0, kLeftCtrl), Code(31)},
      {"Ctrl with a key that makes no code", Down('1', 0x02, 0, kLeftCtrl), kNone},
      {"AltGr types its character", Down('Q', 0x10, u'@', kRightAlt | kLeftCtrl | kEnhanced), Code('@')},
      {"AltGr with a character beyond ASCII", Down('E', 0x12, u'\u00E9', kRightAlt | kLeftCtrl), Code(130)},
  });
}

TEST(WindowsConsoleKey, EscapeEnterTabAndBackspace) {
  // The virtual key has to decide here, since the character varies for one key: Escape comes with
  // 0 or 0x1B, Enter with a carriage return or a line feed, Backspace with 8 or 0x7F. Alt turns
  // the other three keys into nothing but gives Backspace a key of its own, even when left Ctrl is
  // reported along with it.
  Check({
      {"Escape at once, without a character (wine)", Down(kEscape, 0x01, 0), K(keys::kEscape)},
      {"Escape with its character (Windows)", Down(kEscape, 0x01, 0x1B), K(keys::kEscape)},
      {"Shift-Escape", Down(kEscape, 0x01, 0x1B, kShift), K(keys::kEscape)},
      {"Alt-Escape is no key", Down(kEscape, 0x01, 0x1B, kLeftAlt), kNone},
      {"Enter", Down(kReturn, 0x1C, u'\r'), K(keys::kEnter)},
      {"the keypad's Enter", Down(kReturn, 0x1C, u'\r', kEnhanced), K(keys::kEnter)},
      {"Ctrl-Enter, which types a line feed", Down(kReturn, 0x1C, u'\n', kLeftCtrl), K(keys::kEnter)},
      {"Alt-Enter is no key", Down(kReturn, 0x1C, u'\r', kLeftAlt), kNone},
      {"Tab", Down(kTab, 0x0F, u'\t'), K(keys::kTab)},
      {"Shift-Tab", Down(kTab, 0x0F, u'\t', kShift), K(keys::kShiftTab)},
      {"Ctrl-Tab", Down(kTab, 0x0F, 0, kLeftCtrl), K(keys::kTab)},
      {"Alt-Tab is no key", Down(kTab, 0x0F, 0, kLeftAlt), kNone},
      {"Backspace", Down(kBack, 0x0E, 8), K(keys::kBackspace)},
      {"Ctrl-Backspace, which types DEL", Down(kBack, 0x0E, 0x7F, kLeftCtrl), K(keys::kBackspace)},
      {"Alt-Backspace", Down(kBack, 0x0E, 8, kLeftAlt), K(keys::kAltBackspace)},
      {"Alt-Backspace as wine gives it, with Ctrl and DEL", Down(kBack, 0x0E, 0x7F, kLeftAlt | kLeftCtrl),
       K(keys::kAltBackspace)},
  });
}

TEST(WindowsConsoleKey, CursorEditingAndFunctionKeys) {
  // Delete carries 0x7F, the character Ctrl-Backspace also types, so testing the character first
  // would confuse the two. kEnhanced makes no difference to Up. A modified cursor or function key
  // must give nothing, not fall back to the plain key.
  Check({
      {"Up", Down(kUp, 0x48, 0, kEnhanced), K(keys::kUp)},
      {"Up from the keypad, Num Lock off", Down(kUp, 0x48, 0), K(keys::kUp)},
      {"Down", Down(kDown, 0x50, 0), K(keys::kDown)},
      {"Left", Down(kLeft, 0x4B, 0), K(keys::kLeft)},
      {"Right", Down(kRight, 0x4D, 0), K(keys::kRight)},
      {"Home", Down(kHome, 0x47, 0), K(keys::kHome)},
      {"End", Down(kEnd, 0x4F, 0), K(keys::kEnd)},
      {"Page Up", Down(kPrior, 0x49, 0), K(keys::kPageUp)},
      {"Page Down", Down(kNext, 0x51, 0), K(keys::kPageDown)},
      {"Insert", Down(kInsert, 0x52, 0), K(keys::kInsert)},
      {"Delete, whatever it types", Down(kDelete, 0x53, 0x7F, kEnhanced), K(keys::kDelete)},
      {"F1", Down(kF1, 0x3B, 0), K(keys::FunctionKey(1))},
      {"F10", Down(kF10, 0x44, 0), K(keys::FunctionKey(10))},
      {"F11 has no code, as on Unix", Down(kF10 + 1, 0x57, 0), kNone},
      {"Shift-Up has none", Down(kUp, 0x48, 0, kShift), kNone},
      {"Ctrl-Right has none", Down(kRight, 0x4D, 0, kLeftCtrl), kNone},
      {"Shift-F1 has none", Down(kF1, 0x3B, 0, kShift), kNone},
      {"Alt-F1 has none", Down(kF1, 0x3B, 0, kLeftAlt), kNone},
      {"tmux's Home as wine gives it: no key at all", Down(0, 0, 0), kNone},
  });
}

TEST(WindowsConsoleKey, AltWithAKeyGivesItsDosScanCode) {
  // keys::Alt's result is dereferenced unchecked, so a row may use it just for characters that
  // have an Alt code. The rows with U+00B5 and '&' hold the rule that the virtual key is looked at
  // before the character. Left Alt with left Ctrl is not AltGr, hence nothing for Ctrl-Alt-A.
  Check({
      {"Alt-x", Down('X', 0x2D, u'x', kLeftAlt), K(*keys::Alt('x'))},
      {"Alt-Shift-X shares the key's code", Down('X', 0x2D, u'X', kLeftAlt | kShift), K(*keys::Alt('x'))},
      {"Alt-D", Down('D', 0x20, u'd', kLeftAlt), K(keys::kAltD)},
      {"Alt-D with the right Alt", Down('D', 0x20, u'd', kRightAlt | kEnhanced), K(keys::kAltD)},
      {"Alt-D without a character", Down('D', 0x20, 0, kLeftAlt), K(keys::kAltD)},
      {"Alt with a letter by its key, not what the layout types with Alt", Down('M', 0x27, u'\u00B5', kLeftAlt),
       K(keys::kAltM)},
      {"Alt-1", Down('1', 0x02, u'1', kLeftAlt), K(*keys::Alt('1'))},
      {"Alt-1 on a layout whose key types &", Down('1', 0x02, u'&', kLeftAlt), K(*keys::Alt('1'))},
      {"Alt-comma", Down(0xBC, 0x33, u',', kLeftAlt), K(*keys::Alt(','))},
      {"Alt-[", Down(0xDB, 0x1A, u'[', kLeftAlt), K(*keys::Alt('['))},
      {"Alt-Space is a space, as on a PC", Down(kSpace, 0x39, u' ', kLeftAlt), Code(' ')},
      {"Alt with a key beyond ASCII has no code", Down(0xDE, 0x28, u'\u00E4', kLeftAlt), kNone},
      {"Ctrl-Alt-A has none", Down('A', 0x1E, 1, kLeftAlt | kLeftCtrl), kNone},
      {"Alt alone is no key", Down(kMenu, 0x38, 0, kLeftAlt), kNone},
  });
}

// Alt held while the keypad's digits are typed composes a character: the
// digits are no keys, the character comes with Alt's release. A paste of a
// character the layout has no key for arrives the same way.
TEST(WindowsConsoleKey, AltWithTheKeypadComposesACharacter) {
  // Releases give nothing except that of kMenu with a character; the letter's release shows that a
  // character alone is not enough. With Num Lock off the keypad's 1 arrives as kEnd, so Alt has to
  // rule out the cursor key as well.
  Check({
      {"a digit with Alt, Num Lock on", Down(kNumpad0 + 1, 0x4F, 0, kLeftAlt | kNumLock), kNone},
      {"a digit with Alt, Num Lock off", Down(kEnd, 0x4F, 0, kLeftAlt), kNone},
      {"a digit's release", Up(kNumpad0 + 1, 0x4F, 0, kLeftAlt | kNumLock), kNone},
      {"Alt's release brings the character", Up(kMenu, 0x38, u'\u00E9', kNumLock), Code(130)},
      {"Alt's release with nothing composed", Up(kMenu, 0x38, 0), kNone},
      {"a letter's release is no key", Up('A', 0x1E, u'a'), kNone},
  });
}

TEST(WindowsConsoleKey, CtrlBackslashAndTheBreakKeyAreTheBreak) {
  // Both keys carry characters that would otherwise pass as ordinary codes: 0x1C is the neighbour
  // of Ctrl-]'s 0x1D, and kCancel may bring 3, the code of Ctrl-C. The break must therefore be
  // recognised before the character is used. Ignoring the release keeps one press from breaking
  // twice.
  Check({
      {"Ctrl-\\", Down(0xDC, 0x2B, 0x1C, kLeftCtrl), kBreakKey},
      {"the Ctrl-Break key", Down(kCancel, 0x46, 3, kLeftCtrl | kEnhanced), kBreakKey},
      {"the Ctrl-Break key without a character", Down(kCancel, 0x46, 0, kLeftCtrl), kBreakKey},
      {"its release is nothing", Up(kCancel, 0x46, 0, kLeftCtrl), kNone},
      {"Ctrl-Alt-\\ is no break", Down(0xDC, 0x2B, 0x1C, kLeftCtrl | kLeftAlt), kNone},
  });
}

}  // namespace
}  // namespace chvox::windows
