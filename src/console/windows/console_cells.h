#pragma once
// The console's cells as the Windows console holds them (CHAR_INFO): a UTF-16
// glyph and an attribute whose bits 0-6 are the DOS attribute's own, text
// colour with its intensity and background. Bit 7 is the background's
// intensity there, not blink: the console cannot blink, so the program shows
// a blinking cell a phase at a time, its text hidden in the other phase as a
// PC hides it, in the cell's background.
#include <array>
#include <cstdint>

#include "console/device.h"

namespace chvox::windows {

struct ConsoleCell {
  char16_t glyph = u' ';
  uint16_t attributes = 0x07;
  bool operator==(const ConsoleCell&) const = default;
};

using ConsoleCells = std::array<ConsoleCell, kCellCount>;

enum class BlinkPhase : uint8_t { kShown, kHidden };

// Code page 437 as its Unicode glyph, the attribute without bit 7; in the
// hidden phase a blinking cell's text takes its background's colour.
ConsoleCell ToConsoleCell(Cell cell, BlinkPhase phase);
void ToConsoleCells(const Cells& cells, BlinkPhase phase, ConsoleCells& out);

// Whether any cell blinks: only then does the picture change with time.
bool AnyBlinking(const Cells& cells);

}  // namespace chvox::windows
