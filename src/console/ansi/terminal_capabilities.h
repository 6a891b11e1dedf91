#pragma once
// What the renderer must know about the terminal it draws on: how it takes
// colours, its character set, what its clears and moves can do, and the
// strings terminfo gives for line drawing and the cursor.
#include <cstdint>
#include <string>

#include "console/device.h"

namespace chvox {

// How a terminal takes colours. Without colours, reverse video and bold show
// what colour shows elsewhere; with 8, bright text is bold; with 16, bright
// text is SGR 90-97. Where the terminal can be given more, the text palette's
// own light is drawn, whatever the user's palette: the fixed 256-colour
// entries nearest to it, or its exact RGB values.
enum class ColorForm : uint8_t { kNone, kEight, kSixteen, kFixed256, kDirect };

struct TerminalCapabilities {
  ColorForm colors = ColorForm::kEight;
  bool Monochrome() const { return colors == ColorForm::kNone; }
  bool utf8 = true;              // else line drawing and ASCII stand-ins
  bool backColorErase = false;   // a clear paints with the current background
  bool lastCellScrolls = false;  // writing the bottom-right cell scrolls the screen
  bool columnAddress = true;     // CSI column G (a VT100 lacks it)
  bool rowAddress = true;        // CSI row d
  std::string acsc;              // terminfo's line-drawing character pairs
  std::string enterLineDrawing;  // smacs
  std::string exitLineDrawing;   // rmacs
  std::string hideCursor;        // civis
  std::string showCursor;        // cnorm, then the cursor shape it may have reset
  int columns = kColumns;
  int rows = kRows;
};

}  // namespace chvox
