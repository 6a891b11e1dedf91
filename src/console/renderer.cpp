#include "console/renderer.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "console/palette.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace chvox {
namespace {

// DOS colour numbers in ANSI order: DOS 1 is blue, ANSI 1 red.
constexpr std::array<int, 8> kAnsiOfDos{0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kClearScreen = "\x1b[2J";

// The character the terminal shows `acs` with, from terminfo's acsc pairs; a
// control byte there is never sent.
std::optional<char> LineDrawingByte(std::string_view acsc, char acs) {
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] != acs) continue;
    const auto byte = static_cast<uint8_t>(acsc[i + 1]);
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) return std::nullopt;
    return acsc[i + 1];
  }
  return std::nullopt;
}

std::string Csi(std::string_view parameter, char final) {
  std::string out = "\x1b[";
  out += parameter;
  out += final;
  return out;
}

// SGR 38 and 48 take an extended colour: 5 and an entry, or 2 and RGB.
std::string ExtendedColor(bool text, int entry) {
  return std::string(text ? "38" : "48") + ";5;" + std::to_string(entry);
}
std::string ExtendedColor(bool text, palette::Rgb rgb) {
  return std::string(text ? "38" : "48") + ";2;" + std::to_string(rgb.red) + ";" + std::to_string(rgb.green) + ";" +
         std::to_string(rgb.blue);
}

// The words of `text` in lines of up to `width` columns; a longer word is cut.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start).substr(0, static_cast<size_t>(std::max(width, 1)));
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= static_cast<size_t>(width)) {
      lines.back() += " " + word;
    } else {
      lines.push_back(word);
    }
    start = end + 1;
  }
  return lines;
}

// A relative move; a count of 1 is the default and left out.
std::string CsiCount(int count, char final) { return Csi(count == 1 ? "" : std::to_string(count), final); }

std::string CursorPosition(int column, int row) {
  std::string parameter = row == 1 ? "" : std::to_string(row);
  if (column != 1) parameter += ";" + std::to_string(column);
  return Csi(parameter, 'H');
}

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

Renderer::Renderer(TerminalCapabilities capabilities) : caps_(std::move(capabilities)) {
  const bool lineDrawing = !caps_.utf8 && !caps_.enterLineDrawing.empty() && !caps_.exitLineDrawing.empty();
  for (int code = 0; code < 256; ++code) {
    Glyph& glyph = glyphs_[static_cast<size_t>(code)];
    const auto ch = static_cast<uint8_t>(code);
    glyph.size = 1;
    if (cp437::IsBlank(ch)) {
      glyph.bytes[0] = ' ';
      glyph.blank = true;
    } else if (caps_.utf8) {
      std::string utf8;
      AppendUtf8(utf8, cp437::ToUnicode(ch));  // at most 3 bytes: every glyph is in the BMP
      std::copy(utf8.begin(), utf8.end(), glyph.bytes.begin());
      glyph.size = static_cast<uint8_t>(utf8.size());
    } else if (const std::optional<char> acs = cp437::LineDrawing(ch);
               lineDrawing && acs && LineDrawingByte(caps_.acsc, *acs)) {
      glyph.bytes[0] = *LineDrawingByte(caps_.acsc, *acs);
      glyph.lineDrawing = true;
    } else {
      glyph.bytes[0] = cp437::AsciiStandIn(ch);
    }
  }
}

void Renderer::Resize(int columns, int rows) {
  caps_.columns = columns;
  caps_.rows = rows;
  // A resized window may have moved the cursor: it and the colours are set afresh.
  screen_.pen = Pen{};
  screen_.column = 0;
  screen_.row = 0;
  fullRepaint_ = true;
  noticeShown_ = false;
}

int Renderer::VisibleRows() const { return std::min(kRows, caps_.rows); }

Cell Renderer::Look(Cell cell) const {
  // A blank cell's text colour cannot be seen.
  if (glyphs_[cell.ch].blank) return Cell{' ', static_cast<uint8_t>(cell.attr & ~kTextColorBits)};
  return cell;
}

Renderer::Pen Renderer::PenFor(Cell cell) const {
  const int text = cell.attr & kTextColorBits;
  const bool bright = text >= 8;
  Pen pen;
  pen.known = true;
  if (caps_.Monochrome()) {
    // A background shows as reverse video, and so does white text: only the
    // highlight, the active field and the active answers are white.
    // Other bright text is bold. A blank's text colour cannot be seen.
    const bool background = (cell.attr & kBackgroundBits) != 0;
    pen.foreground = 0;
    pen.background = 0;
    pen.reverse = background || (text == 15 && !glyphs_[cell.ch].blank) ? 1 : 0;
    pen.bold = bright && text != 15 ? 1 : 0;
    pen.blink = (cell.attr & kBlinkBit) != 0 ? 1 : 0;
    return pen;
  }
  const bool boldForBright = caps_.colors == ColorForm::kEight;
  pen.reverse = 0;
  pen.foreground = boldForBright ? text & 7 : text;
  pen.bold = bright && boldForBright ? 1 : 0;
  pen.blink = (cell.attr & kBlinkBit) != 0 ? 1 : 0;
  pen.background = (cell.attr & kBackgroundBits) >> kBackgroundShift;
  return pen;
}

bool Renderer::Fits(const Pen& pen, Cell cell) const {
  const Pen want = PenFor(cell);
  return pen.known && pen.background == want.background && pen.blink == want.blink && pen.reverse == want.reverse &&
         (glyphs_[cell.ch].blank || (pen.foreground == want.foreground && pen.bold == want.bold));
}

bool Renderer::Drawable(const Screen& screen, Cell cell) const {
  const Glyph& glyph = glyphs_[cell.ch];
  return Fits(screen.pen, cell) && (glyph.blank || glyph.lineDrawing == screen.lineDrawing);
}

bool Renderer::MonochromePen(Screen& screen, Cell cell, std::string& out) const {
  const Pen want = PenFor(cell);
  const bool blank = glyphs_[cell.ch].blank;
  struct Attribute {
    int Pen::*field;
    std::string_view on;
    bool seen;  // a blank shows no boldness
  };
  const std::array<Attribute, 3> attributes{
      {{&Pen::bold, "1", !blank}, {&Pen::blink, "5", true}, {&Pen::reverse, "7", true}}};
  std::string delta;
  bool reset = !screen.pen.known;
  Pen changed = screen.pen;
  for (const Attribute& attribute : attributes) {
    if (!attribute.seen || changed.*attribute.field == want.*attribute.field) continue;
    if (want.*attribute.field == 0) reset = true;
    delta += (delta.empty() ? "" : ";") + std::string(attribute.on);
    changed.*attribute.field = 1;
  }
  if (!reset) {
    screen.pen = changed;
    out += Csi(delta, 'm');
    return false;
  }
  std::string full = "0";
  for (const Attribute& attribute : attributes) {
    if (want.*attribute.field == 1) full += ";" + std::string(attribute.on);
  }
  screen.pen = want;
  out += Csi(full, 'm');
  return true;
}

void Renderer::ResetLineDrawing(Screen& screen) const {
  // Some terminals switch line drawing with an SGR code that a reset clears.
  if (caps_.enterLineDrawing.starts_with("\x1b[") && caps_.enterLineDrawing.ends_with('m')) {
    screen.lineDrawing = false;
  }
}

std::string Renderer::ColorParameter(int color, bool text) const {
  const auto index = static_cast<size_t>(color);
  switch (caps_.colors) {
    case ColorForm::kFixed256:
      return ExtendedColor(text, palette::kNearestFixedEntry[index]);
    case ColorForm::kDirect:
      return ExtendedColor(text, palette::kRgb[index]);
    default:
      break;
  }
  const int ansi = kAnsiOfDos[index & 7];
  return std::to_string((color < 8 ? 30 : 90) + (text ? 0 : 10) + ansi);
}

// From a reset everything is given explicitly, a blank's text colour too,
// so that the pen is known for the text after it.
std::string Renderer::ColorReset(const Pen& want) const {
  std::string reset = "0";
  if (want.bold) reset += ";1";
  reset += ";" + ColorParameter(want.foreground, true);
  if (want.blink) reset += ";5";
  reset += ";" + ColorParameter(want.background, false);
  return reset;
}

// Only what differs; a blank shows no text colour, so that is left as it is.
std::string Renderer::ColorChange(Pen& pen, const Pen& want, bool blank) const {
  std::string change;
  const auto add = [&change](const std::string& parameter) { change += (change.empty() ? "" : ";") + parameter; };
  if (!blank && pen.bold != want.bold) add(want.bold ? "1" : "22");
  if (!blank && pen.foreground != want.foreground) add(ColorParameter(want.foreground, true));
  if (pen.blink != want.blink) add(want.blink ? "5" : "25");
  if (pen.background != want.background) add(ColorParameter(want.background, false));
  if (!blank) {
    pen.bold = want.bold;
    pen.foreground = want.foreground;
  }
  pen.blink = want.blink;
  pen.background = want.background;
  return change;
}

void Renderer::SetPen(Screen& screen, Cell cell, std::string& out) const {
  if (Fits(screen.pen, cell)) return;
  if (caps_.Monochrome()) {
    if (MonochromePen(screen, cell, out)) ResetLineDrawing(screen);
    return;
  }
  const Pen want = PenFor(cell);
  const std::string reset = ColorReset(want);
  if (screen.pen.known) {
    Pen changed = screen.pen;
    const std::string change = ColorChange(changed, want, glyphs_[cell.ch].blank);
    if (change.size() <= reset.size()) {
      out += Csi(change, 'm');
      screen.pen = changed;
      return;
    }
  }
  out += Csi(reset, 'm');
  screen.pen = want;
  ResetLineDrawing(screen);
}

void Renderer::Draw(Screen& screen, Cell cell, int column, int row, std::string& out) const {
  SetPen(screen, cell, out);
  const Glyph& glyph = glyphs_[cell.ch];
  if (glyph.lineDrawing && !screen.lineDrawing) {
    out += caps_.enterLineDrawing;
    screen.lineDrawing = true;
  } else if (!glyph.lineDrawing && !glyph.blank && screen.lineDrawing) {
    out += caps_.exitLineDrawing;
    screen.lineDrawing = false;
  }
  out.append(glyph.bytes.data(), glyph.size);
  if (row > 0) Remember(screen, cell, column, row);
  // After the last column the terminal may wrap at once or only with the next
  // character: the cursor's place is not known.
  if (column >= kColumns) {
    screen.column = 0;
    screen.row = 0;
  } else if (screen.column != 0) {
    screen.column = column + 1;
  }
}

std::string Renderer::Rewrite(const Screen& screen, const Frame& frame, int row, int from, int to) const {
  std::string out;
  for (int column = from; column <= to; ++column) {
    const Cell cell = frame.cells[CellIndex(column, row)];
    if (!Drawable(screen, cell)) return {};
    const Glyph& glyph = glyphs_[cell.ch];
    out.append(glyph.bytes.data(), glyph.size);
    // Only a short run beats a cursor move.
    if (out.size() > 8) return {};
  }
  return out;
}

void Renderer::Remember(Screen& screen, Cell cell, int column, int row) const {
  screen.cells[CellIndex(column, row)] = Shown{Look(cell), true};
}

Renderer::Move Renderer::HorizontalMove(const Screen& screen, const Frame& frame, int column, int row) const {
  const int from = screen.column;
  Move best;
  if (from == column) return best;
  // Without CSI G the absolute move is the cursor position itself.
  best.bytes = caps_.columnAddress ? Csi(column == 1 ? "" : std::to_string(column), 'G') : CursorPosition(column, row);
  const auto consider = [&best](std::string candidate, std::optional<int> rewriteFrom = std::nullopt) {
    if (candidate.size() < best.bytes.size()) best = Move{std::move(candidate), rewriteFrom};
  };
  if (column > from) {
    consider(CsiCount(column - from, 'C'));
    if (std::string cells = Rewrite(screen, frame, row, from, column - 1); !cells.empty()) consider(cells, from);
  } else {
    consider(CsiCount(from - column, 'D'));
    consider(std::string(static_cast<size_t>(from - column), '\b'));
  }
  if (column == 1) {
    consider("\r");
  } else {
    consider("\r" + CsiCount(column - 1, 'C'));
    if (std::string cells = Rewrite(screen, frame, row, 1, column - 1); !cells.empty()) consider("\r" + cells, 1);
  }
  return best;
}

// The cheapest way there: an absolute position, or a vertical and a
// horizontal move from where the cursor is known to stand.
void Renderer::MoveTo(Screen& screen, const Frame& frame, int column, int row, std::string& out) const {
  if (screen.column == column && screen.row == row) return;
  Move best{CursorPosition(column, row), std::nullopt};
  if (screen.row != 0) {
    Move relative = HorizontalMove(screen, frame, column, row);
    relative.bytes.insert(0, VerticalMove(screen.row, row, caps_.rowAddress));
    if (relative.bytes.size() < best.bytes.size()) best = std::move(relative);
  }
  out += best.bytes;
  // The cells a move rewrote now show what the frame holds.
  if (best.rewriteFrom) {
    for (int c = *best.rewriteFrom; c < column; ++c) Remember(screen, frame.cells[CellIndex(c, row)], c, row);
  }
  screen.column = column;
  screen.row = row;
}

void Renderer::Paint(Screen& screen, const Frame& frame, std::string& out, size_t limit) const {
  const int rows = VisibleRows();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (out.size() > limit) return;
      if (caps_.lastCellScrolls && column == kColumns && row == caps_.rows && caps_.columns == kColumns) continue;
      const size_t index = CellIndex(column, row);
      const Cell cell = frame.cells[index];
      if (screen.cells[index].known && screen.cells[index].look == Look(cell)) continue;
      MoveTo(screen, frame, column, row, out);
      Draw(screen, cell, column, row, out);
    }
  }
  MoveTo(screen, frame, std::clamp<int>(frame.column, 1, kColumns), std::clamp<int>(frame.row, 1, rows), out);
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

void Renderer::ClearToBlack(Screen& screen, std::string& out) const {
  const Cell blank{' ', 0x00};
  SetPen(screen, blank, out);
  out += kClearScreen;
  for (Shown& shown : screen.cells) shown = Shown{Look(blank), true};
}

std::string Renderer::Render(const Frame& frame) {
  if (TooSmall()) return noticeShown_ ? std::string{} : Notice();
  return fullRepaint_ ? Repaint(frame) : Update(frame);
}

std::string Renderer::Update(const Frame& frame) {
  const KeptByClear before = Kept(screen_);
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
  if (caps_.backColorErase) PaintAfterClear(Kept(screen_), frame, black, cleared);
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

Renderer::KeptByClear Renderer::Kept(const Screen& screen) {
  return KeptByClear{screen.pen, screen.column, screen.row, screen.lineDrawing};
}

void Renderer::PaintAfterClear(const KeptByClear& before, const Frame& frame, Screen& screen, std::string& out) const {
  screen.pen = before.pen;
  screen.column = before.column;
  screen.row = before.row;
  screen.lineDrawing = before.lineDrawing;
  ClearToBlack(screen, out);
  Paint(screen, frame, out);
}

void Renderer::ClearIfShorter(const KeptByClear& before, const Frame& frame, Screen& screen, std::string& out) const {
  Screen black;
  std::string cleared;
  PaintAfterClear(before, frame, black, cleared);
  if (cleared.size() < out.size()) {
    screen = black;
    out = std::move(cleared);
  }
}

std::string Renderer::Notice() {
  noticeShown_ = true;
  fullRepaint_ = true;
  const int width = caps_.columns;
  const int height = caps_.rows;

  // '\x01' stands for the multiplication sign, one column wide.
  const std::vector<std::string> lines = WrapWords("chvoxcfg needs a terminal of at least 80 \x01 24 (this one is " +
                                                       std::to_string(width) + " \x01 " + std::to_string(height) + ")",
                                                   width);

  std::string out = caps_.hideCursor;
  if (screen_.lineDrawing) out += caps_.exitLineDrawing;
  // The notice's light grey on black in the colours the frames use, so that
  // the pen is known afterwards in any colour form.
  const Pen grey = PenFor(Cell{' ', 0x07});
  out += caps_.Monochrome() ? "\x1b[0m" : Csi(ColorReset(grey), 'm');
  out += kClearScreen;
  const int top = std::max(0, (height - static_cast<int>(lines.size())) / 2) + 1;
  for (size_t i = 0; i < lines.size() && top + static_cast<int>(i) <= height; ++i) {
    const int column = std::max(0, (width - static_cast<int>(lines[i].size())) / 2) + 1;
    out += CursorPosition(column, top + static_cast<int>(i));
    for (char c : lines[i]) {
      if (c == '\x01') {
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
    // Trailing blanks in the attribute of the row's last cell are the rest of
    // a cleared row; a blank in another attribute belongs to the text.
    const uint8_t fill = line[kColumns - 1].attr;
    int last = kColumns;
    while (last > 0 && glyphs_[line[last - 1].ch].blank && line[last - 1].attr == fill) --last;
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
