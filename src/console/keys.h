#pragma once
// The keys the program reads, as a PC's keyboard reports them: an ordinary key
// is its code; an extended key is the code 0 followed by its scan code. The
// key decoder makes these of a terminal's bytes, the screens act on them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/device.h"

namespace chvox {

// Like a PC's keyboard buffer, the type-ahead holds 15 keys (a mouse event
// counts as one). Keys typed while the program is busy (a beep's pause) that
// find it full are dropped, as a PC drops them; each device keeps its own.
inline constexpr size_t kTypeAheadKeys = 15;

namespace key_code {
inline constexpr uint8_t kExtended = 0;  // a scan code follows
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kCtrlL = 12;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kCtrlZ = 26;
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kCtrlBackslash = 28;
// The codes a text field takes.
inline constexpr uint8_t kFirstPrintable = 32;
inline constexpr uint8_t kLastPrintable = 126;
}  // namespace key_code

namespace scan_code {
inline constexpr uint8_t kCtrlAt = 3;
inline constexpr uint8_t kAltBackspace = 14;
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kAltD = 32;
inline constexpr uint8_t kAltN = 49;
inline constexpr uint8_t kAltM = 50;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPageUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPageDown = 81;
inline constexpr uint8_t kInsert = 82;
inline constexpr uint8_t kDelete = 83;
// F1 to F10 are 59 to 68.
constexpr uint8_t FunctionKey(int n) { return static_cast<uint8_t>(58 + n); }
}  // namespace scan_code

// The same keys as the device delivers them.
namespace keys {
constexpr Key Code(uint8_t code) { return Key{code, 0}; }
constexpr Key Extended(uint8_t scan) { return Key{key_code::kExtended, scan}; }
constexpr Key FunctionKey(int n) { return Extended(scan_code::FunctionKey(n)); }

inline constexpr Key kEscape = Code(key_code::kEscape);
inline constexpr Key kEnter = Code(key_code::kEnter);
inline constexpr Key kBackspace = Code(key_code::kBackspace);
inline constexpr Key kTab = Code(key_code::kTab);
inline constexpr Key kCtrlAt = Extended(scan_code::kCtrlAt);
inline constexpr Key kAltBackspace = Extended(scan_code::kAltBackspace);
inline constexpr Key kShiftTab = Extended(scan_code::kShiftTab);
inline constexpr Key kAltD = Extended(scan_code::kAltD);
inline constexpr Key kAltN = Extended(scan_code::kAltN);
inline constexpr Key kAltM = Extended(scan_code::kAltM);
inline constexpr Key kHome = Extended(scan_code::kHome);
inline constexpr Key kUp = Extended(scan_code::kUp);
inline constexpr Key kPageUp = Extended(scan_code::kPageUp);
inline constexpr Key kLeft = Extended(scan_code::kLeft);
inline constexpr Key kRight = Extended(scan_code::kRight);
inline constexpr Key kEnd = Extended(scan_code::kEnd);
inline constexpr Key kDown = Extended(scan_code::kDown);
inline constexpr Key kPageDown = Extended(scan_code::kPageDown);
inline constexpr Key kInsert = Extended(scan_code::kInsert);
inline constexpr Key kDelete = Extended(scan_code::kDelete);

// The DOS scan code of Alt with each printable key of a US keyboard; shifted
// characters share their key's code.
inline constexpr std::array<uint8_t, 128> kAltScan = [] {
  std::array<uint8_t, 128> scan{};
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr uint8_t firstScan[] = {16, 30, 44};
  for (size_t row = 0; row < 3; ++row) {
    for (size_t i = 0; i < rows[row].size(); ++i) {
      const auto letter = static_cast<unsigned char>(rows[row][i]);
      scan[letter] = scan[letter - 'a' + 'A'] = static_cast<uint8_t>(firstScan[row] + i);
    }
  }
  constexpr std::string_view digits = "1234567890", shiftedDigits = "!@#$%^&*()";
  for (size_t i = 0; i < digits.size(); ++i) {
    scan[static_cast<unsigned char>(digits[i])] = scan[static_cast<unsigned char>(shiftedDigits[i])] =
        static_cast<uint8_t>(120 + i);
  }
  constexpr std::string_view punctuation = "-=[];'`\\,./", shifted = "_+{}:\"~|<>?";
  constexpr uint8_t punctuationScan[] = {130, 131, 26, 27, 39, 40, 41, 43, 51, 52, 53};
  for (size_t i = 0; i < punctuation.size(); ++i) {
    scan[static_cast<unsigned char>(punctuation[i])] = scan[static_cast<unsigned char>(shifted[i])] =
        punctuationScan[i];
  }
  return scan;
}();

// Alt with a printable key, as a PC reports it, where it has a scan code.
constexpr std::optional<Key> Alt(uint8_t ascii) {
  return ascii < 0x80 && kAltScan[ascii] ? std::optional(Extended(kAltScan[ascii])) : std::nullopt;
}

// A byte below 0x80 as a key: Backspace for DEL and BS, Ctrl-@ for NUL as a PC
// gives it, else its own code (ESC: the key Escape).
constexpr Key OfByte(uint8_t b) {
  if (b == 0x7F || b == 0x08) return kBackspace;
  if (b == 0) return kCtrlAt;
  return Code(b);
}
}  // namespace keys

}  // namespace chvox
