#include "form/edit_line.h"

#include "form/glyphs.h"

namespace chvox {
namespace {
constexpr size_t kBufferCapacity = 255;
}

std::string EditLine(Console& console, NavFlags& nav, uint8_t row, int16_t maxLen, std::string_view initial) {
  nav.escapeFlag = false;
  nav.enterFlag = false;
  std::string buffer(initial.substr(0, kBufferCapacity));
  // An 8-bit column, as the editor has always kept it.
  auto x = static_cast<uint8_t>(buffer.size() + 1);
  // A paste that does not fit beeps once, not once for each character dropped.
  uint8_t beepedPaste = 0;
  do {
    console.MoveCursor(x, row);
    const Console::TextCode key = console.ReadTextCode();
    uint8_t c = key.code;
    if (c == 0) {
      const uint8_t scan = console.ReadKeyCode();
      if (scan == 72) nav.upFlag = true;
      if (scan == 80) nav.downFlag = true;
      c = 0;
    }
    if (c == 8) {
      if (x > 1) {
        buffer.pop_back();
        ColorWrite(console, 9, std::string{'\b', glyph::kShade, '\b'});
        x = static_cast<uint8_t>(buffer.size() + 1);
      } else {
        Beep(console);
      }
      c = 0;
    }
    if (c == 13) {
      nav.enterFlag = true;
      c = 0;
    }
    if (c == 27) {
      nav.escapeFlag = true;
      c = 0;
    }
    if (c >= 32 && c <= 126) {
      if (static_cast<int>(x) < maxLen + 1 && buffer.size() < kBufferCapacity) {
        buffer.push_back(static_cast<char>(c));
        ColorWrite(console, 15, std::string(1, static_cast<char>(c)));
        ++x;
      } else if (key.paste == 0) {
        Beep(console);
      } else if (key.paste != beepedPaste) {
        beepedPaste = key.paste;
        Beep(console);
      }
    }
  } while (!nav.escapeFlag && !nav.enterFlag && !nav.downFlag && !nav.upFlag);
  return buffer;
}

}  // namespace chvox
