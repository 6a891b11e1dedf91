#include "console/ansi/renderer_moves.h"

#include <string_view>
#include <utility>

#include "console/ansi/control_sequence.h"

namespace chvox::render {
namespace {

// A relative move; a count of 1 is the default and left out.
std::string CsiCount(int count, char final) { return Csi(count == 1 ? "" : std::to_string(count), final); }

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// From row `from` to row `to` in the same column; `rowAddress`: CSI d is known.
std::string VerticalMove(int from, int to, bool rowAddress) {
  const int down = to - from;
  if (down == 0) return {};
  std::string best = down > 0 ? std::string(static_cast<size_t>(down), '\n') : CsiCount(-down, 'A');
  if (down > 0) KeepShorter(best, CsiCount(down, 'B'));
  if (rowAddress) KeepShorter(best, Csi(to == 1 ? "" : std::to_string(to), 'd'));
  return best;
}

}  // namespace

std::string CursorPosition(int column, int row) {
  std::string parameter = row == 1 ? "" : std::to_string(row);
  if (column != 1) parameter += ";" + std::to_string(column);
  return Csi(parameter, 'H');
}

// The cheapest way there: an absolute position, or a vertical and a
// horizontal move from where the cursor is known to stand.
void CursorMoves::MoveTo(Screen& screen, int column, int row, std::string& out) const {
  if (screen.column == column && screen.row == row) return;
  Move best{CursorPosition(column, row), std::nullopt};
  if (screen.row != 0) {
    Move relative = HorizontalMove(screen, column, row);
    relative.bytes.insert(0, VerticalMove(screen.row, row, rowAddress_));
    if (relative.bytes.size() < best.bytes.size()) best = std::move(relative);
  }
  out += best.bytes;
  // The cells a move rewrote now show what the frame holds.
  if (best.rewriteFrom) {
    for (int c = *best.rewriteFrom; c < column; ++c) screen.Remember(frame_.cells[CellIndex(c, row)], c, row);
  }
  screen.column = column;
  screen.row = row;
}

CursorMoves::Move CursorMoves::HorizontalMove(const Screen& screen, int column, int row) const {
  const int from = screen.column;
  Move best;
  if (from == column) return best;
  // Without CSI G the absolute move is the cursor position itself.
  best.bytes = columnAddress_ ? Csi(column == 1 ? "" : std::to_string(column), 'G') : CursorPosition(column, row);
  const auto consider = [&best](std::string candidate, std::optional<int> rewriteFrom = std::nullopt) {
    if (candidate.size() < best.bytes.size()) best = Move{std::move(candidate), rewriteFrom};
  };
  if (column > from) {
    consider(CsiCount(column - from, 'C'));
    if (std::string cells = Rewrite(screen, row, from, column - 1); !cells.empty()) consider(cells, from);
  } else {
    consider(CsiCount(from - column, 'D'));
    consider(std::string(static_cast<size_t>(from - column), '\b'));
  }
  if (column == 1) {
    consider("\r");
  } else {
    consider("\r" + CsiCount(column - 1, 'C'));
    if (std::string cells = Rewrite(screen, row, 1, column - 1); !cells.empty()) consider("\r" + cells, 1);
  }
  return best;
}

std::string CursorMoves::Rewrite(const Screen& screen, int row, int from, int to) const {
  std::string out;
  for (int column = from; column <= to; ++column) {
    const Cell cell = frame_.cells[CellIndex(column, row)];
    if (!Drawable(screen, cell)) return {};
    out += glyphs_[cell.ch].Bytes();
    // Only a short run beats a cursor move.
    if (out.size() > 8) return {};
  }
  return out;
}

bool CursorMoves::Drawable(const Screen& screen, Cell cell) const {
  const Glyph& glyph = glyphs_[cell.ch];
  return pens_.Fits(screen.pen, cell) && (glyph.blank || glyph.lineDrawing == screen.lineDrawing);
}

}  // namespace chvox::render
