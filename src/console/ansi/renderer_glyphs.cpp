#include "console/ansi/renderer_glyphs.h"

#include <algorithm>
#include <optional>
#include <string>

#include "text/cp437.h"
#include "text/utf8.h"

namespace chvox::render {
namespace {

// The character the terminal shows `acs` with, from terminfo's acsc pairs; a
// control byte there is never sent.
std::optional<char> LineDrawingByte(std::string_view acsc, char acs) {
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] != acs) continue;
    const auto byte = static_cast<uint8_t>(acsc[i + 1]);
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) return std::nullopt;
    return acsc[i + 1];
  }
  return std::nullopt;
}

Glyph Utf8Glyph(uint8_t code) {
  std::string utf8;
  AppendUtf8(utf8, cp437::ToUnicode(code));  // at most 3 bytes: every glyph is in the BMP
  Glyph glyph;
  std::copy(utf8.begin(), utf8.end(), glyph.bytes.begin());
  glyph.size = static_cast<uint8_t>(utf8.size());
  return glyph;
}

Glyph OneByteGlyph(char byte, bool lineDrawing) {
  Glyph glyph;
  glyph.bytes[0] = byte;
  glyph.size = 1;
  glyph.lineDrawing = lineDrawing;
  return glyph;
}

// Outside UTF-8: the line-drawing set where the terminal has it and the
// glyph is in it, else the ASCII stand-in.
Glyph NarrowGlyph(uint8_t code, const TerminalCapabilities& capabilities) {
  const bool lineDrawing = !capabilities.enterLineDrawing.empty() && !capabilities.exitLineDrawing.empty();
  if (const std::optional<char> acs = cp437::LineDrawing(code); lineDrawing && acs) {
    if (const std::optional<char> byte = LineDrawingByte(capabilities.acsc, *acs)) return OneByteGlyph(*byte, true);
  }
  return OneByteGlyph(cp437::AsciiStandIn(code), false);
}

}  // namespace

GlyphTable::GlyphTable(const TerminalCapabilities& capabilities) {
  for (int code = 0; code < 256; ++code) {
    const auto ch = static_cast<uint8_t>(code);
    Glyph& glyph = glyphs_[ch];
    if (cp437::IsBlank(ch)) {
      glyph = OneByteGlyph(' ', false);
      glyph.blank = true;
    } else {
      glyph = capabilities.utf8 ? Utf8Glyph(ch) : NarrowGlyph(ch, capabilities);
    }
  }
}

}  // namespace chvox::render
