#include "console/ansi/renderer.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "console/ansi/renderer_moves.h"
#include "console/farewell_rows.h"

namespace chvox {
namespace {

using render::Glyph;
using render::PenAndCursor;
using render::Shown;
using render::Visible;

constexpr std::string_view kClearScreen = "\x1b[2J";

}  // namespace

Renderer::Renderer(TerminalCapabilities capabilities)
    : caps_(std::move(capabilities)),
      glyphs_(caps_),
      pens_(caps_.colors),
      // Some terminals switch line drawing with an SGR code that a reset clears.
      resetEndsLineDrawing_(caps_.enterLineDrawing.starts_with("\x1b[") && caps_.enterLineDrawing.ends_with('m')) {}

void Renderer::Resize(int columns, int rows) {
  caps_.columns = columns;
  caps_.rows = rows;
  // A resized window may have moved the cursor: it and the colours are set afresh.
  screen_.pen = render::Pen{};
  screen_.column = 0;
  screen_.row = 0;
  fullRepaint_ = true;
  noticeShown_ = false;
}

int Renderer::VisibleRows() const { return std::min(kRows, caps_.rows); }

std::string Renderer::Render(const Frame& frame) {
  if (TooSmall()) return noticeShown_ ? std::string{} : Notice();
  return fullRepaint_ ? Repaint(frame) : Update(frame);
}

// Every cell the terminal is not known to show as the frame has it, left to
// right and top to bottom, then the cursor to the frame's.
void Renderer::Paint(Screen& screen, const Frame& frame, std::string& out, size_t limit) const {
  const render::CursorMoves moves(caps_, glyphs_, pens_, frame);
  const int rows = VisibleRows();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (out.size() > limit) return;
      if (caps_.lastCellScrolls && column == kColumns && row == caps_.rows && caps_.columns == kColumns) continue;
      const size_t index = CellIndex(column, row);
      const Cell cell = frame.cells[index];
      if (screen.cells[index].known && screen.cells[index].cell == Visible(cell)) continue;
      moves.MoveTo(screen, column, row, out);
      Draw(screen, cell, column, row, out);
    }
  }
  moves.MoveTo(screen, std::clamp<int>(frame.column, 1, kColumns), std::clamp<int>(frame.row, 1, rows), out);
}

// `row` 0: text with no place on the screen (the epilogue), not remembered.
void Renderer::Draw(Screen& screen, Cell cell, int column, int row, std::string& out) const {
  SetPen(screen, cell, out);
  const Glyph& glyph = glyphs_[cell.ch];
  if (glyph.lineDrawing != screen.lineDrawing) SwitchLineDrawing(screen, glyph, out);
  out += glyph.Bytes();
  if (row > 0) screen.Remember(cell, column, row);
  // After the last column the terminal may wrap at once or only with the next
  // character: the cursor's place is not known.
  if (column >= kColumns) {
    screen.column = 0;
    screen.row = 0;
  } else if (screen.column != 0) {
    screen.column = column + 1;
  }
}

void Renderer::SetPen(Screen& screen, Cell cell, std::string& out) const {
  if (pens_.Set(screen.pen, cell, out) && resetEndsLineDrawing_) screen.lineDrawing = false;
}

// A blank shows the same in either set, so it switches nothing.
void Renderer::SwitchLineDrawing(Screen& screen, const Glyph& glyph, std::string& out) const {
  if (glyph.lineDrawing && !screen.lineDrawing) {
    out += caps_.enterLineDrawing;
    screen.lineDrawing = true;
  } else if (!glyph.lineDrawing && !glyph.blank && screen.lineDrawing) {
    out += caps_.exitLineDrawing;
    screen.lineDrawing = false;
  }
}

void Renderer::ClearToBlack(Screen& screen, std::string& out) const {
  const Cell blank{' ', 0x00};
  SetPen(screen, blank, out);
  out += kClearScreen;
  for (Shown& shown : screen.cells) shown = Shown{Visible(blank), true};
}

render::Screen Renderer::PaintAfterClear(const PenAndCursor& before, const Frame& frame, std::string& out) const {
  Screen screen;
  screen.pen = before.pen;
  screen.column = before.column;
  screen.row = before.row;
  screen.lineDrawing = before.lineDrawing;
  ClearToBlack(screen, out);
  Paint(screen, frame, out);
  return screen;
}

void Renderer::ClearIfShorter(const PenAndCursor& before, const Frame& frame, Screen& screen, std::string& out) const {
  std::string cleared;
  Screen black = PaintAfterClear(before, frame, cleared);
  if (cleared.size() < out.size()) {
    screen = black;
    out = std::move(cleared);
  }
}

bool Renderer::FewerCellsNotBlack(const Frame& frame, size_t limit) const {
  const size_t cells = static_cast<size_t>(VisibleRows()) * kColumns;
  size_t count = 0;
  for (size_t i = 0; i < cells && count < limit; ++i) {
    const Cell cell = frame.cells[i];
    // A black blank: a blank glyph, black background, no blinking.
    if (!glyphs_[cell.ch].blank || (cell.attr & ~kTextColorBits) != 0) ++count;
  }
  return count < limit;
}

std::string Renderer::Update(const Frame& frame) {
  const PenAndCursor before = screen_.PenAndCursorNow();
  std::string out;
  Paint(screen_, frame, out);
  // Where most of the picture changed (a screen left for the menu), a clear
  // to black and the cells that are not black may be far shorter. That
  // costs at least a byte for each of those cells, so it is tried only
  // where there are fewer of them than the changes cost, and never for the
  // small changes of a key, which a clear cannot beat on any real screen.
  if (caps_.backColorErase && out.size() > kColumns && FewerCellsNotBlack(frame, out.size()))
    ClearIfShorter(before, frame, screen_, out);
  return out;
}

std::string Renderer::Repaint(const Frame& frame) {
  fullRepaint_ = false;
  // Either clear and paint every cell, or, where a clear paints with the
  // current background, clear to black and paint only what is not black.
  // The clear to black is painted first, so that painting every cell can
  // stop once it is the longer: on a mostly black screen, within its first rows.
  Screen black;
  std::string cleared;
  if (caps_.backColorErase) black = PaintAfterClear(screen_.PenAndCursorNow(), frame, cleared);
  Screen plain = screen_;
  std::string painted(kClearScreen);
  for (Shown& shown : plain.cells) shown.known = false;
  Paint(plain, frame, painted, caps_.backColorErase ? cleared.size() : std::string::npos);
  if (caps_.backColorErase && cleared.size() < painted.size()) {
    plain = black;
    painted = std::move(cleared);
  }
  screen_ = plain;
  return caps_.hideCursor + painted + caps_.showCursor;
}

std::string Renderer::Notice() {
  noticeShown_ = true;
  fullRepaint_ = true;
  std::string out = caps_.hideCursor;
  if (screen_.lineDrawing) out += caps_.exitLineDrawing;
  // The notice's light grey on black in the colours the frames use, so that
  // the pen is known afterwards in any colour form.
  const render::Pen grey = pens_.For(Cell{' ', 0x07});
  out += pens_.FromReset(grey);
  out += kClearScreen;
  for (const NoticeLine& line : SmallWindowNotice(caps_.columns, caps_.rows)) {
    out += render::CursorPosition(line.column, line.row);
    for (char c : line.text) {
      if (c == kTimesSign) {
        out += caps_.utf8 ? "\u00D7" : "x";
      } else {
        out += c;
      }
    }
  }
  screen_ = Screen{};
  screen_.pen = grey;
  return out;
}

std::string Renderer::Epilogue(const Frame& frame) const {
  std::string out;
  Screen screen;
  for (int row = 1; row < frame.row; ++row) {
    const Cell* line = &frame.cells[CellIndex(1, row)];
    const int last = FarewellRowLength(frame.cells, row);
    for (int column = 1; column <= last; ++column) Draw(screen, line[column - 1], column, 0, out);
    if (last > 0) {
      if (screen.lineDrawing) out += caps_.exitLineDrawing;
      out += "\x1b[0m";
      screen = Screen{};
    }
    out += '\n';
  }
  return out;
}

}  // namespace chvox
