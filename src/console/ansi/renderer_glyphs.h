#pragma once
// The renderer's glyphs: the bytes that show each code page 437 code on the
// terminal, as UTF-8, as a character of the terminal's line-drawing set, or as
// an ASCII stand-in.
#include <array>
#include <cstdint>
#include <string_view>

#include "console/ansi/terminal_capabilities.h"
#include "console/device.h"
#include "text/cp437.h"

namespace chvox::render {

struct Glyph {
  std::array<char, 4> bytes{};
  uint8_t size = 0;
  bool lineDrawing = false;  // sent in the line-drawing set
  bool blank = false;        // 0, 32 and 255: a space, whose text colour cannot be seen
  std::string_view Bytes() const { return {bytes.data(), size}; }
};

class GlyphTable {
 public:
  explicit GlyphTable(const TerminalCapabilities& capabilities);
  const Glyph& operator[](uint8_t code) const { return glyphs_[code]; }

 private:
  std::array<Glyph, 256> glyphs_;
};

// A cell reduced to what the terminal shows of it: a blank's text colour
// cannot be seen, so two blanks that differ only there look the same.
inline Cell Visible(Cell cell) {
  if (cp437::IsBlank(cell.ch)) return Cell{' ', static_cast<uint8_t>(cell.attr & ~kTextColorBits)};
  return cell;
}

}  // namespace chvox::render
