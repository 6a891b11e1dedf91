#pragma once
// The renderer's cursor moves: the cheapest bytes from where the terminal's
// cursor stands to a cell, an absolute position or a vertical and a
// horizontal move; where a short run of cells on the way can be written again
// as the terminal stands, writing them is a move too.
#include <optional>
#include <string>

#include "console/ansi/renderer_glyphs.h"
#include "console/ansi/renderer_pen.h"
#include "console/ansi/renderer_screen.h"
#include "console/ansi/terminal_capabilities.h"
#include "console/device.h"

namespace chvox::render {

// ESC [ row ; column H, with the parameters that are 1 left out.
std::string CursorPosition(int column, int row);

// The moves over one frame, for one paint.
class CursorMoves {
 public:
  CursorMoves(const TerminalCapabilities& capabilities, const GlyphTable& glyphs, const Pens& pens, const Frame& frame)
      : columnAddress_(capabilities.columnAddress),
        rowAddress_(capabilities.rowAddress),
        glyphs_(glyphs),
        pens_(pens),
        frame_(frame) {}

  // Takes the cursor to `column`, `row` the cheapest way; the cells a move
  // writes again on the way are the frame's there now.
  void MoveTo(Screen& screen, int column, int row, std::string& out) const;

 private:
  // A cursor move, and the cell it rewrites from on the way when it does.
  struct Move {
    std::string bytes;
    std::optional<int> rewriteFrom;
  };
  Move HorizontalMove(const Screen& screen, int column, int row) const;
  // The glyphs of the frame's cells `from` to `to` of `row`, where each can
  // be written as the terminal stands and the run is short; else empty.
  std::string Rewrite(const Screen& screen, int row, int from, int to) const;
  bool Drawable(const Screen& screen, Cell cell) const;

  bool columnAddress_;
  bool rowAddress_;
  const GlyphTable& glyphs_;
  const Pens& pens_;
  const Frame& frame_;
};

}  // namespace chvox::render
