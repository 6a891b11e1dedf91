#include "wire/mode_bytes.h"

#include <algorithm>

namespace chvox::bench {
namespace {

constexpr char kEscape = '\x1b';
// The final bytes of the CSI sequences that draw: SGR, cursor moves and
// positions, erases, insertions and deletions, scrolls, repeats.
constexpr std::string_view kPictureFinals = "mHfGdABCDEFJKX@PLMSTb";

// The length of the CSI sequence at `at` (ESC [ ...), and whether it draws.
struct Sequence {
  size_t length;
  bool picture;
};

Sequence Csi(std::string_view bytes, size_t at) {
  size_t end = at + 2;
  const bool privateMarker = end < bytes.size() && std::string_view("?<=>").find(bytes[end]) != std::string_view::npos;
  while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;  // parameters
  const size_t intermediates = end;
  while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) ++end;
  if (end == bytes.size()) return {end - at, false};
  const bool drawing =
      !privateMarker && end == intermediates && kPictureFinals.find(bytes[end]) != std::string_view::npos;
  return {end + 1 - at, drawing};
}

// A string (OSC ESC ], DCS ESC P) up to its BEL or ST.
size_t StringLength(std::string_view bytes, size_t at) {
  for (size_t end = at + 2; end < bytes.size(); ++end) {
    if (bytes[end] == '\a') return end + 1 - at;
    if (bytes[end] == kEscape && end + 1 < bytes.size() && bytes[end + 1] == '\\') return end + 2 - at;
  }
  return bytes.size() - at;
}

// Any other escape: its intermediates, then its final byte (ESC ( B).
size_t EscapeLength(std::string_view bytes, size_t at) {
  size_t end = at + 1;
  while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) ++end;
  return std::min(end + 1, bytes.size()) - at;
}

Sequence At(std::string_view bytes, size_t at) {
  if (at + 1 >= bytes.size()) return {bytes.size() - at, false};
  switch (bytes[at + 1]) {
    case '[':
      return Csi(bytes, at);
    case ']':
    case 'P':
      return {StringLength(bytes, at), false};
    default:
      return {EscapeLength(bytes, at), false};
  }
}

}  // namespace

WireBytes SplitModes(std::string_view bytes) {
  WireBytes split;
  for (size_t at = 0; at < bytes.size();) {
    if (bytes[at] != kEscape) {
      ++split.picture;
      ++at;
      continue;
    }
    const Sequence sequence = At(bytes, at);
    (sequence.picture ? split.picture : split.modes) += sequence.length;
    at += sequence.length;
  }
  return split;
}

}  // namespace chvox::bench
