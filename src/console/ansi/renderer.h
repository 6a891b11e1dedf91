#pragma once
// Turns the console's frames into the bytes a terminal needs to show them:
// only what changed since the last frame, with the cheapest cursor moves and
// colour changes. Pure: it never touches the terminal itself. This is the
// diff and its two repaints; the pen, the cursor moves and the glyphs are
// each a file of their own (renderer_pen.h, renderer_moves.h,
// renderer_glyphs.h).
#include <string>

#include "console/ansi/renderer_glyphs.h"
#include "console/ansi/renderer_pen.h"
#include "console/ansi/renderer_screen.h"
#include "console/ansi/terminal_capabilities.h"
#include "console/device.h"
#include "console/small_window_notice.h"

namespace chvox {

class Renderer {
 public:
  explicit Renderer(TerminalCapabilities capabilities);

  // The window's size changed: the next frame is drawn from scratch.
  void Resize(int columns, int rows);
  // The bytes that bring the terminal from the last frame to `frame`, ending
  // with its cursor at the console's cursor. Empty when nothing changed.
  std::string Render(const Frame& frame);
  // The frame's rows above its cursor as plain coloured text for the normal
  // screen (the farewell), each line ending in the terminal's own colours.
  std::string Epilogue(const Frame& frame) const;
  // The window is below the minimum: a notice shows in place of the frames.
  bool TooSmall() const { return TooSmallForTheProgram(caps_.columns, caps_.rows); }

 private:
  using Screen = render::Screen;

  int VisibleRows() const;
  // Stops once `out` is longer than `limit`: such a paint only lost a comparison.
  void Paint(Screen& screen, const Frame& frame, std::string& out, size_t limit = std::string::npos) const;
  void Draw(Screen& screen, Cell cell, int column, int row, std::string& out) const;
  void SetPen(Screen& screen, Cell cell, std::string& out) const;
  void SwitchLineDrawing(Screen& screen, const render::Glyph& glyph, std::string& out) const;
  // Clears the terminal to black, which paints every cell black where a clear
  // uses the current background.
  void ClearToBlack(Screen& screen, std::string& out) const;
  // A clear to black and the cells not black, from the terminal's state
  // `before`, into `out`: what the terminal then shows.
  Screen PaintAfterClear(const render::PenAndCursor& before, const Frame& frame, std::string& out) const;
  // The same in place of `out` and `screen` where that is shorter.
  void ClearIfShorter(const render::PenAndCursor& before, const Frame& frame, Screen& screen, std::string& out) const;
  // The changes since the last frame; the whole frame after a resize.
  std::string Update(const Frame& frame);
  std::string Repaint(const Frame& frame);
  // Whether the frame has fewer than `limit` cells that differ from a black blank.
  bool FewerCellsNotBlack(const Frame& frame, size_t limit) const;
  std::string Notice();

  TerminalCapabilities caps_;
  render::GlyphTable glyphs_;
  render::Pens pens_;
  bool resetEndsLineDrawing_;
  Screen screen_;
  bool fullRepaint_ = true;
  bool noticeShown_ = false;
};

}  // namespace chvox
