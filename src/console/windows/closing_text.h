#pragma once
// The closing lines as the Windows host writes them into the screen buffer
// it gives back: the farewell in the program's colours (Host::Epilogue), then
// the program's own lines in the user's. The host's coloured text is UTF-8 in
// which kColorMark and the byte after it set the colours of what follows:
// an attribute (bits 0-6 of a DOS attribute; the user's buffer cannot blink)
// or kUsersColors.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"

namespace chvox::windows {

inline constexpr char kColorMark = '\x1b';
inline constexpr uint8_t kUsersColors = 0x80;

// The frame's rows above its cursor, as far as each row's text goes, in
// their colours; each line break in the user's colours.
std::string FarewellText(const Frame& frame);

// A stretch of closing text in one colour: an attribute, or none for the
// user's own.
struct ClosingRun {
  std::optional<uint16_t> attributes;
  std::u16string text;
  bool operator==(const ClosingRun&) const = default;
};

// The closing lines as runs for WriteConsoleW: each line feed after a
// carriage return, as the console takes a line break, a malformed UTF-8 byte as U+FFFD, a mark with no
// byte after it dropped.
std::vector<ClosingRun> ClosingRuns(std::string_view closingLines);

}  // namespace chvox::windows
