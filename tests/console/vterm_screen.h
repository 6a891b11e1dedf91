#pragma once
// The renderer's bytes fed into a terminal emulator, so tests see what a real
// terminal would show.
#include "support/vterm_terminal.h"

namespace chvox::test {

// One cell as the emulator shows it, colours as ANSI indexes 0-15 (bold with
// 0-7 counted as bright) or -1 for the terminal's default colour.
struct ShownCell {
  char32_t glyph = 0;  // 0: erased
  int foreground = -1;
  int background = -1;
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
