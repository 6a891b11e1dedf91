#pragma once
// What a terminal emulator shows at one moment, copied out of libvterm so two
// moments can be compared after the emulator has moved on.
#include <vterm.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/vterm_terminal.h"

namespace chvox::bench {

// A colour as the emulator holds it: the terminal's default, a palette index,
// or a direct RGB value (kept apart so that a default never equals black).
struct EmulatorColor {
  enum class Kind : uint8_t { Default, Indexed, Rgb } kind = Kind::Default;
  uint32_t value = 0;
  bool operator==(const EmulatorColor&) const = default;
};

struct EmulatorPen {
  EmulatorColor fg;
  EmulatorColor bg;
  bool bold = false;
  uint8_t underline = 0;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  bool strike = false;
  bool operator==(const EmulatorPen&) const = default;
};

struct EmulatorCell {
  std::array<uint32_t, VTERM_MAX_CHARS_PER_CELL> chars{};  // 0-terminated; an erased cell has none
  EmulatorPen pen;
  bool operator==(const EmulatorCell&) const = default;
};

struct EmulatorScreen {
  int rows = 0;
  int columns = 0;
  std::vector<EmulatorCell> cells;  // row by row
  int cursorRow = 0;                // 0-based
  int cursorColumn = 0;
  EmulatorPen pen;  // what the next glyph would be drawn with

  const EmulatorCell& At(int row, int column) const {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
  }
};

// A libvterm terminal of its own, fed with what the program wrote, that keeps
// what the end-to-end harness's screen does not show: the pen and the
// attributes exactly as the terminal holds them.
class Emulator {
 public:
  Emulator(int rows, int columns) : terminal_(columns, rows) {}

  void Feed(std::string_view bytes);
  EmulatorScreen Snapshot() const;

 private:
  test::VtermTerminal terminal_;
};

}  // namespace chvox::bench
