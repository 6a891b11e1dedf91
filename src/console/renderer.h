#pragma once
// Turns the console's frames into the bytes a terminal needs to show them:
// only what changed since the last frame, with the cheapest cursor moves and
// colour changes. Pure: it never touches the terminal itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/device.h"

namespace chvox {

// How a terminal takes colours. Without colours, reverse video and bold show
// what colour shows elsewhere; with 8, bright text is bold; with 16, bright
// text is SGR 90-97. Where the terminal can be given more, the text palette's
// own light is drawn, whatever the user's palette: the fixed 256-colour
// entries nearest to it, or its exact RGB values.
enum class ColorForm : uint8_t { kNone, kEight, kSixteen, kFixed256, kDirect };

// What the renderer must know about the terminal it draws on.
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

// The smallest window that shows the program; row 25 may be missing.
inline constexpr int kMinimumColumns = kColumns;
inline constexpr int kMinimumRows = kRows - 1;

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
  bool TooSmall() const { return caps_.columns < kMinimumColumns || caps_.rows < kMinimumRows; }

 private:
  struct Glyph {
    std::array<char, 4> bytes{};
    uint8_t size = 0;
    bool lineDrawing = false;
    bool blank = false;
  };
  // The SGR state of the terminal; -1 where it is not known. Without
  // colours, foreground and background stay 0 and reverse video and bold
  // show what colour shows elsewhere.
  struct Pen {
    bool known = false;
    int foreground = -1;  // palette colour 0-15; with 8 colours 0-7 and bold
    int bold = -1;
    int blink = -1;
    int background = -1;
    int reverse = -1;
  };
  // What the terminal shows in a cell, reduced to what can be seen.
  struct Shown {
    Cell look;
    bool known = false;
  };
  struct Screen {
    std::array<Shown, kCellCount> cells;
    Pen pen;
    int column = 0;  // 0: unknown
    int row = 0;
    bool lineDrawing = false;
  };

  int VisibleRows() const;
  Cell Look(Cell cell) const;
  Pen PenFor(Cell cell) const;
  bool Fits(const Pen& pen, Cell cell) const;
  bool Drawable(const Screen& screen, Cell cell) const;
  // Stops once `out` is longer than `limit`: such a paint only lost a comparison.
  void Paint(Screen& screen, const Frame& frame, std::string& out, size_t limit = std::string::npos) const;
  // A cursor move, and the cell it rewrites from on the way when it does.
  struct Move {
    std::string bytes;
    std::optional<int> rewriteFrom;
  };
  void MoveTo(Screen& screen, const Frame& frame, int column, int row, std::string& out) const;
  Move HorizontalMove(const Screen& screen, const Frame& frame, int column, int row) const;
  void Remember(Screen& screen, Cell cell, int column, int row) const;
  std::string Rewrite(const Screen& screen, const Frame& frame, int row, int from, int to) const;
  void SetPen(Screen& screen, Cell cell, std::string& out) const;
  // The SGR parameters of a colour pen from a reset, and of the change from
  // `pen` to `want` (which `pen` then holds).
  std::string ColorReset(const Pen& want) const;
  std::string ColorChange(Pen& pen, const Pen& want, bool blank) const;
  // A palette colour as text or background in the terminal's colour form.
  std::string ColorParameter(int color, bool text) const;
  // The attributes-only pen change; what it turns off it turns off by a
  // reset, as a VT100 knows no SGR 22, 25 or 27. True when it reset.
  bool MonochromePen(Screen& screen, Cell cell, std::string& out) const;
  void ResetLineDrawing(Screen& screen) const;
  // Clears the terminal to black, which paints every cell black where a clear
  // uses the current background.
  void ClearToBlack(Screen& screen, std::string& out) const;
  // What a clear leaves as it was: the pen, the cursor, the character set.
  struct KeptByClear {
    Pen pen;
    int column = 0;
    int row = 0;
    bool lineDrawing = false;
  };
  static KeptByClear Kept(const Screen& screen);
  // A clear to black and the cells not black, from the terminal's state
  // `before`, into `screen` and `out`.
  void PaintAfterClear(const KeptByClear& before, const Frame& frame, Screen& screen, std::string& out) const;
  // The same in place of `out` and `screen` where that is shorter.
  void ClearIfShorter(const KeptByClear& before, const Frame& frame, Screen& screen, std::string& out) const;
  // The changes since the last frame; the whole frame after a resize.
  std::string Update(const Frame& frame);
  std::string Repaint(const Frame& frame);
  // Whether the frame has fewer than `limit` cells that differ from a black blank.
  bool FewerCellsNotBlack(const Frame& frame, size_t limit) const;
  void Draw(Screen& screen, Cell cell, int column, int row, std::string& out) const;
  std::string Notice();

  TerminalCapabilities caps_;
  std::array<Glyph, 256> glyphs_;
  Screen screen_;
  bool fullRepaint_ = true;
  bool noticeShown_ = false;
};

}  // namespace chvox
