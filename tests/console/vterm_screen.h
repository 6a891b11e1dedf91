#pragma once
// The renderer's bytes fed into a terminal emulator, so tests see what a real
// terminal would show.
#include "support/vterm_terminal.h"

namespace chvox::test {

// One cell as the emulator shows it, colours as indexes 0-255 (bold with 0-7
// counted as bright) or as RGB values 0xRRGGBB; -1 where the colour is not of
// that kind (the terminal's default colour is neither).
struct ShownCell {
  char32_t glyph = 0;  // 0: erased
  int foreground = -1;
  int background = -1;
  int foregroundRgb = -1;
  int backgroundRgb = -1;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

class VtermScreen : public VtermTerminal {
 public:
  using VtermTerminal::VtermTerminal;
  ShownCell At(int column, int row) const;
};

}  // namespace chvox::test
