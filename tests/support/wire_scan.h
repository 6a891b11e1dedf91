#pragma once
// Scans of what a program sent to its terminal, for the checks of terminals
// without colours or without absolute column and row moves.
#include <string>
#include <string_view>

namespace chvox::test {

// The SGR parameters in `bytes` other than reset, bold, blink and reverse
// video: colour sequences. Empty when there are none.
inline std::string ColourSgr(std::string_view bytes) {
  std::string found;
  for (size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end == bytes.size() || bytes[end] != 'm') continue;
    std::string_view parameters = bytes.substr(at + 2, end - at - 2);
    for (;;) {
      const size_t stop = parameters.find(';');
      const std::string_view parameter = parameters.substr(0, stop);
      if (parameter != "" && parameter != "0" && parameter != "1" && parameter != "5" && parameter != "7") {
        found += "SGR " + std::string(parameter) + " ";
      }
      if (stop == std::string_view::npos) break;
      parameters.remove_prefix(stop + 1);
    }
  }
  return found;
}

// The absolute column (CSI n G) and row (CSI n d) moves in `bytes`, where the
// terminal lacks them. Empty when there are none.
inline std::string AbsoluteMoves(std::string_view bytes, bool columnAddress, bool rowAddress) {
  std::string found;
  for (size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end == bytes.size()) continue;
    if ((bytes[end] == 'G' && !columnAddress) || (bytes[end] == 'd' && !rowAddress)) {
      found += std::string(bytes.substr(at + 1, end - at)) + " ";
    }
  }
  return found;
}

}  // namespace chvox::test
