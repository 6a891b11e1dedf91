#include "wire/lower_bound.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace chvox::bench {
namespace {

size_t Digits(int n) { return std::to_string(n).size(); }

// CSI n X with the count left out when it is 1.
size_t CountedCsi(int n) { return n == 1 ? 3 : 3 + Digits(n); }

// A move within the row: CR, backspaces, CUF/CUB, CHA, or CR and CUF.
size_t HorizontalBytes(int from, int to) {
  if (from == to) return 0;
  size_t best = 3 + (to == 0 ? 0 : Digits(to + 1));  // CHA, "ESC [ G" for column 1
  if (to == 0) best = std::min<size_t>(best, 1);     // CR
  if (to > from) {
    best = std::min(best, CountedCsi(to - from));  // CUF
    if (to > 0) best = std::min(best, 1 + CountedCsi(to));
  } else {
    best = std::min(best, static_cast<size_t>(from - to));  // BS
    best = std::min(best, CountedCsi(from - to));           // CUB
  }
  return best;
}

// A move within the column: LFs, CUD/CUU, RI, VPA.
size_t VerticalBytes(int from, int to) {
  if (from == to) return 0;
  size_t best = 3 + (to == 0 ? 0 : Digits(to + 1));  // VPA
  if (to > from) {
    best = std::min(best, static_cast<size_t>(to - from));  // LF
    best = std::min(best, CountedCsi(to - from));           // CUD
  } else {
    if (from - to == 1) best = std::min<size_t>(best, 2);  // RI
    best = std::min(best, CountedCsi(from - to));          // CUU
  }
  return best;
}

struct Sgr {
  std::vector<std::string> params;
  void Add(std::string p) { params.push_back(std::move(p)); }
};

void ColorParams(Sgr& sgr, const EmulatorColor& color, bool foreground) {
  const int base = foreground ? 30 : 40;
  switch (color.kind) {
    case EmulatorColor::Kind::Default:
      sgr.Add(std::to_string(base + 9));
      break;
    case EmulatorColor::Kind::Indexed:
      if (color.value < 8) {
        sgr.Add(std::to_string(base + static_cast<int>(color.value)));
      } else if (color.value < 16) {
        sgr.Add(std::to_string(base + 60 + static_cast<int>(color.value) - 8));
      } else {
        sgr.Add(std::to_string(base + 8) + ";5;" + std::to_string(color.value));
      }
      break;
    case EmulatorColor::Kind::Rgb:
      sgr.Add(std::to_string(base + 8) + ";2;" + std::to_string(color.value >> 16) + ";" +
              std::to_string((color.value >> 8) & 0xFF) + ";" + std::to_string(color.value & 0xFF));
      break;
  }
}

// The parameters that turn `from` into `to`, one attribute at a time.
Sgr Increments(const EmulatorPen& from, const EmulatorPen& to) {
  Sgr sgr;
  if (from.bold != to.bold) sgr.Add(to.bold ? "1" : "22");
  if (from.italic != to.italic) sgr.Add(to.italic ? "3" : "23");
  if (from.underline != to.underline) sgr.Add(to.underline == 0 ? "24" : to.underline == 1 ? "4" : "21");
  if (from.blink != to.blink) sgr.Add(to.blink ? "5" : "25");
  if (from.reverse != to.reverse) sgr.Add(to.reverse ? "7" : "27");
  if (from.strike != to.strike) sgr.Add(to.strike ? "9" : "29");
  if (!(from.fg == to.fg)) ColorParams(sgr, to.fg, true);
  if (!(from.bg == to.bg)) ColorParams(sgr, to.bg, false);
  return sgr;
}

size_t SgrBytes(const Sgr& sgr, bool leadingReset) {
  size_t bytes = 3;  // ESC [ ... m
  for (const std::string& p : sgr.params) bytes += p.size();
  // Parameters are joined by ';'; a reset is an empty first parameter.
  if (!sgr.params.empty()) bytes += sgr.params.size() - (leadingReset ? 0 : 1);
  return bytes;
}

size_t GlyphBytes(const EmulatorCell& cell) {
  if (cell.chars[0] == 0) return 1;  // erased: a blank
  size_t bytes = 0;
  for (uint32_t c : cell.chars) {
    if (c == 0) break;
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  return bytes;
}

bool Blank(const EmulatorCell& cell) { return cell.chars[0] == 0 || (cell.chars[0] == ' ' && cell.chars[1] == 0); }

// A blank shows only its background (and lines through or under it), unless
// reversed: its text colour, brightness and blinking cannot be seen.
bool LooksAlike(const EmulatorCell& a, const EmulatorCell& b) {
  if (!Blank(a) || !Blank(b) || a.pen.reverse || b.pen.reverse) return a == b;
  return a.pen.bg == b.pen.bg && a.pen.underline == b.pen.underline && a.pen.strike == b.pen.strike;
}

// The pen to draw `cell` with, starting from `current`: a blank keeps whatever
// of the current pen it cannot show.
EmulatorPen PenToDraw(const EmulatorCell& cell, const EmulatorPen& current) {
  EmulatorPen pen = cell.pen;
  if (Blank(cell) && !pen.reverse) {
    pen.fg = current.fg;
    pen.bold = current.bold;
    pen.italic = current.italic;
    pen.blink = current.blink;
  }
  return pen;
}

}  // namespace

size_t CursorMoveBytes(int fromRow, int fromColumn, bool pendingWrap, int toRow, int toColumn, int rows) {
  if (pendingWrap && toColumn == 0 && toRow == fromRow + 1 && toRow < rows) return 0;  // the next glyph wraps there
  if (!pendingWrap && fromRow == toRow && fromColumn == toColumn) return 0;
  // CUP, each coordinate left out when it is 1.
  size_t best = 3 + (toRow == 0 ? 0 : Digits(toRow + 1)) + (toColumn == 0 ? 0 : 1 + Digits(toColumn + 1));
  if (fromRow == toRow && fromColumn == toColumn) return std::min<size_t>(best, 3 + Digits(toColumn + 1));  // CHA
  best = std::min(best, VerticalBytes(fromRow, toRow) + HorizontalBytes(fromColumn, toColumn));
  return best;
}

size_t PenChangeBytes(const EmulatorPen& from, const EmulatorPen& to) {
  if (from == to) return 0;
  const size_t incremental = SgrBytes(Increments(from, to), false);
  const size_t reset = SgrBytes(Increments(EmulatorPen{}, to), true);
  return std::min(incremental, reset);
}

namespace {

// Moving right by writing the cells in between again, as they are: possible
// when the current pen shows each of them unchanged.
std::optional<size_t> RewriteBytes(const EmulatorScreen& after, int row, int from, int to, const EmulatorPen& pen) {
  size_t bytes = 0;
  for (int c = from; c < to; ++c) {
    const EmulatorCell& cell = after.At(row, c);
    if (!(PenToDraw(cell, pen) == pen)) return std::nullopt;
    bytes += GlyphBytes(cell);
  }
  return bytes;
}

// The shortest way from the cursor to (`toRow`, `toColumn`), counting a
// rewrite of the cells in between on the same row.
size_t MoveBytes(const EmulatorScreen& after, int row, int column, bool pendingWrap, int toRow, int toColumn,
                 const EmulatorPen& pen) {
  size_t best = CursorMoveBytes(row, column, pendingWrap, toRow, toColumn, after.rows);
  if (!pendingWrap && row == toRow && toColumn > column) {
    if (const std::optional<size_t> rewrite = RewriteBytes(after, row, column, toColumn, pen))
      best = std::min(best, *rewrite);
  }
  return best;
}

LowerBound RunsBound(const EmulatorScreen& before, const EmulatorScreen& after) {
  LowerBound bound;
  int row = before.cursorRow;
  int column = before.cursorColumn;
  bool pendingWrap = false;
  EmulatorPen pen = before.pen;
  for (int r = 0; r < after.rows; ++r) {
    bool inRun = false;
    for (int c = 0; c < after.columns; ++c) {
      const EmulatorCell& cell = after.At(r, c);
      if (LooksAlike(cell, before.At(r, c))) {
        inRun = false;
        continue;
      }
      if (!inRun) {
        bound.bytes += MoveBytes(after, row, column, pendingWrap, r, c, pen);
        ++bound.runs;
        inRun = true;
      }
      const EmulatorPen wanted = PenToDraw(cell, pen);
      bound.bytes += PenChangeBytes(pen, wanted);
      pen = wanted;
      bound.bytes += GlyphBytes(cell);
      ++bound.changedCells;
      row = r;
      column = c + 1;
      pendingWrap = column == after.columns;
      if (pendingWrap) column = after.columns - 1;
    }
  }
  bound.bytes += MoveBytes(after, row, column, pendingWrap, after.cursorRow, after.cursorColumn, pen);
  return bound;
}

}  // namespace

LowerBound LowerBoundBytes(const EmulatorScreen& before, const EmulatorScreen& after) {
  LowerBound best = RunsBound(before, after);
  // Or clear the screen first in one of the backgrounds the picture uses.
  std::vector<EmulatorColor> backgrounds;
  for (const EmulatorCell& cell : after.cells) {
    if (std::find(backgrounds.begin(), backgrounds.end(), cell.pen.bg) == backgrounds.end())
      backgrounds.push_back(cell.pen.bg);
  }
  for (const EmulatorColor& bg : backgrounds) {
    EmulatorScreen cleared = before;
    cleared.pen.bg = bg;
    cleared.pen.reverse = false;
    for (EmulatorCell& cell : cleared.cells) cell = EmulatorCell{{}, cleared.pen};
    LowerBound bound = RunsBound(cleared, after);
    bound.bytes += PenChangeBytes(before.pen, cleared.pen) + 4;  // ESC [ 2 J
    bound.cleared = true;
    if (bound.bytes < best.bytes) best = bound;
  }
  return best;
}

}  // namespace chvox::bench
