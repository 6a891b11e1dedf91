/*
 * Checks the bytes a Renderer produces by feeding them to an emulated terminal and comparing its
 * picture with the console's cells. A test edits the console of a Rig, Present renders the current
 * frame and feeds the result to the emulator, and Shows returns an empty string when the two
 * agree. Later frames carry changes against earlier ones, so the emulator has to receive each
 * frame in order. The expected glyphs and colours are worked out here from the terminal's
 * capabilities. Random edits cover the general case, and the named tests pin exact bytes, unusual
 * window sizes and the epilogue.
 */
#include "console/ansi/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/palette.h"
#include "support/scripted_device.h"
#include "support/wire_scan.h"
#include "text/cp437.h"
#include "vterm_screen.h"

namespace chvox {
namespace {

// DOS numbers have blue in bit 0 and red in bit 2, ANSI numbers the other way round, so the table
// swaps those two bits: blue 1 becomes 4, brown 6 (red and green) becomes 3, and 0, 2, 5 and 7
// stay as they are.
constexpr std::array<int, 8> kAnsiOfDos{0, 4, 2, 6, 1, 5, 3, 7};
// The text palette's colours as a PC's colour screen shows them, 6 brown.
constexpr std::array<int, 16> kDosRgb{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The nearest of xterm's fixed entries (the cube 0, 95, 135, 175, 215, 255
// from 16, the greys 8 + 10 i from 232) to each of them, worked out by hand:
// 0xAA is nearest 175, 0x55 nearest 95; greys 0xAA and 0x55 are nearest the
// grey ramp's 168 and 88.
constexpr std::array<int, 16> kNearestFixed{16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// Pairs as terminfo's acsc has them: the VT100 name of a character, then the byte that draws it.
// Here both halves of each pair are equal.
constexpr const char* kXtermAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// Back colour erase is on in every form, so a clear paints in the current background and the
// renderer may use it in place of written blanks.
TerminalCapabilities Coloured(ColorForm form) {
  TerminalCapabilities caps;
  caps.colors = form;
  caps.backColorErase = true;
  return caps;
}

// A 16-colour terminal with bce, as most are.
TerminalCapabilities Modern() { return Coloured(ColorForm::kSixteen); }

// Leaves backColorErase at its default. The tests that expect written blanks instead of a clear
// rely on that default being off.
TerminalCapabilities EightColours() {
  TerminalCapabilities caps;
  caps.colors = ColorForm::kEight;
  return caps;
}

// A VT100 or VT220: no colours, no bce, no CSI G or CSI d; line drawing by the DEC set.
TerminalCapabilities NoColours(bool utf8) {
  // The line-drawing strings are set even when utf8 is true; ExpectedGlyph looks at utf8 first, so
  // they matter for the glyphs only without it.
  TerminalCapabilities caps;
  caps.colors = ColorForm::kNone;
  caps.columnAddress = false;
  caps.rowAddress = false;
  caps.utf8 = utf8;
  caps.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  caps.enterLineDrawing = "\x1b(0";
  caps.exitLineDrawing = "\x1b(B";
  return caps;
}

TerminalCapabilities LineDrawingOnly() {
  TerminalCapabilities caps = Modern();
  caps.utf8 = false;
  caps.acsc = kXtermAcsc;
  caps.enterLineDrawing = "\x1b(0";
  caps.exitLineDrawing = "\x1b(B";
  return caps;
}

TerminalCapabilities Sized(TerminalCapabilities caps, int columns, int rows) {
  caps.columns = columns;
  caps.rows = rows;
  return caps;
}

// How libvterm shows the VT100 line-drawing characters.
char32_t DecGraphic(char c) {
  // Characters without a case stand for themselves, so a name missing here would be expected on
  // the screen as its plain letter.
  switch (c) {
    case 'a':
      return U'\u2592';
    case 'j':
      return U'\u2518';
    case 'k':
      return U'\u2510';
    case 'l':
      return U'\u250C';
    case 'm':
      return U'\u2514';
    case 'n':
      return U'\u253C';
    case 'q':
      return U'\u2500';
    case 't':
      return U'\u251C';
    case 'u':
      return U'\u2524';
    case 'v':
      return U'\u2534';
    case 'w':
      return U'\u252C';
    case 'x':
      return U'\u2502';
    case '`':
      return U'\u25C6';
    case 'f':
      return U'\u00B0';
    case 'g':
      return U'\u00B1';
    // libvterm draws these two with the slanted signs U+2A7D and U+2A7E, not with U+2264 and
    // U+2265.
    case 'y':
      return U'\u2A7D';
    case 'z':
      return U'\u2A7E';
    case '{':
      return U'\u03C0';
    case '}':
      return U'\u00A3';
    case '~':
      return U'\u00B7';
    default:
      return static_cast<char32_t>(c);
  }
}

// Steps by two and compares only the first half of each pair, the name; the second half is what is
// sent. The bound i + 1 < size ignores an odd last character and makes an empty string match
// nothing.
bool InAcsc(std::string_view acsc, char c) {
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == c) return true;
  }
  return false;
}

// Reuses the code page tables the renderer draws with; the Cp437 tests pin
// those tables glyph by glyph, so what this checks is that the renderer picks
// the right one for the terminal and sends it whole.
char32_t ExpectedGlyph(uint8_t code, const TerminalCapabilities& caps) {
  // The order is the rule for choosing a glyph: blanks first, then Unicode where the terminal
  // takes UTF-8, then line drawing if acsc lists the character, and ASCII last. On the
  // LineDrawingOnly terminal 0xC9 gives 'l', shown as U+250C, while 0x82 has no line-drawing
  // character and gives 'e'.
  if (cp437::IsBlank(code)) return U' ';
  if (caps.utf8) return cp437::ToUnicode(code);
  if (const std::optional<char> acs = cp437::LineDrawing(code); acs && InAcsc(caps.acsc, *acs)) return DecGraphic(*acs);
  return static_cast<char32_t>(cp437::AsciiStandIn(code));
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// How a palette colour shows in the emulator, in the terminal's color form.
struct ShownColour {
  // At most one of the two is set, and -1 marks the other as unused. Both at -1 is the terminal's
  // own colour, which MonochromeDifferences demands for every cell. The defaulted comparison
  // therefore also fails when the right colour arrives in the wrong form.
  int index = -1;
  int rgb = -1;
  bool operator==(const ShownColour&) const = default;
};

ShownColour ExpectedColour(ColorForm form, int color) {
  const auto dos = static_cast<size_t>(color);
  switch (form) {
    case ColorForm::kDirect:
      return {-1, kDosRgb[dos]};
    case ColorForm::kFixed256:
      return {kNearestFixed[dos], -1};
    default:
      // Serves sixteen and eight colours alike. The low three bits are swapped into ANSI order and
      // the bright bit is added back: yellow 14 has low bits 6, which become 3, and 3 + 8 gives
      // 11. With eight colours the brightness is sent as bold, which the emulator has to show as
      // the same bright number.
      return {kAnsiOfDos[dos & 7] + (color & 8), -1};
  }
}

std::string Describe(ShownColour color) {
  return color.rgb >= 0 ? "#" + Hex(static_cast<uint32_t>(color.rgb)) : std::to_string(color.index);
}

// Where the emulator's picture differs from the console's cells: glyph,
// background and blink of every cell, text colour where there is text.
std::string Differences(const test::VtermScreen& vt, const Console& console, const TerminalCapabilities& caps,
                        bool skipLastCell = false) {
  std::string report;
  int count = 0;
  // A window with fewer rows than the console shows only the upper ones, so the rows below it are
  // left out of the comparison.
  const int rows = std::min(kRows, caps.rows);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // For terminals where writing the bottom right cell would scroll: there the console's cell
      // and the picture may differ on purpose.
      if (skipLastCell && row == kRows && column == kColumns) continue;
      const Cell cell = console.At(column, row);
      const test::ShownCell shown = vt.At(column, row);
      // The emulator reports 0 for a cell that holds no character, which looks the same as a
      // blank.
      const char32_t glyph = shown.glyph == 0 ? U' ' : shown.glyph;
      const char32_t want = ExpectedGlyph(cell.ch, caps);
      const ShownColour foreground = ExpectedColour(caps.colors, cell.attr & 0x0F);
      // Only three bits hold the background, because the top bit of the attribute is blink: 0x9E
      // is yellow on blue, blinking.
      const ShownColour background = ExpectedColour(caps.colors, (cell.attr >> 4) & 7);
      const ShownColour shownForeground{shown.foreground, shown.foregroundRgb};
      const ShownColour shownBackground{shown.background, shown.backgroundRgb};
      const bool blink = cell.attr & 0x80;
      const bool blank = cp437::IsBlank(cell.ch);
      // The text colour of a blank can't be seen, so the renderer is free to leave any colour
      // there. Demanding a match would fail frames that look right.
      if (glyph == want && shownBackground == background && shown.blink == blink &&
          (blank || shownForeground == foreground))
        continue;
      // Describes the first eight differences and goes on counting the others, so ten bad cells
      // give eight lines and "2 more".
      if (++count > 8) continue;
      report += "(" + std::to_string(column) + "," + std::to_string(row) + ") want U+" + Hex(want) + " " +
                Describe(foreground) + "/" + Describe(background) + (blink ? " blink" : "") + ", got U+" + Hex(glyph) +
                " " + Describe(shownForeground) + "/" + Describe(shownBackground) + (shown.blink ? " blink" : "") +
                "\n";
    }
  }
  if (count > 8) report += std::to_string(count - 8) + " more\n";
  // The console's cursor can stand on a row the window lacks; it is then expected on the window's
  // last row, 24 for row 25 of a 24-row terminal.
  const int cursorRow = std::min<int>(console.CursorRow(), rows);
  if (vt.CursorColumn() != console.CursorColumn() || vt.CursorRow() != cursorRow) {
    report += "cursor at (" + std::to_string(vt.CursorColumn()) + "," + std::to_string(vt.CursorRow()) + "), want (" +
              std::to_string(console.CursorColumn()) + "," + std::to_string(cursorRow) + ")\n";
  }
  return report;
}

// The same for a terminal without colours: every cell in the terminal's own
// colours, a background or white text in reverse video, other bright text in
// bold.
std::string MonochromeDifferences(const test::VtermScreen& vt, const Console& console,
                                  const TerminalCapabilities& caps) {
  // Compares all kRows rows with no limit from caps.rows, so the terminal must have at least that
  // many.
  std::string report;
  int count = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = console.At(column, row);
      const test::ShownCell shown = vt.At(column, row);
      const char32_t glyph = shown.glyph == 0 ? U' ' : shown.glyph;
      const int text = cell.attr & 0x0F;
      const bool blank = cp437::IsBlank(cell.ch);
      // A background reverses blanks too, since the highlight bar must be unbroken, but white text
      // on black reverses only where there is a glyph. Attribute 0x1F is reversed and not bold,
      // 0x0E is bold only, and 0x1E is both.
      const bool reverse = (cell.attr & 0x70) != 0 || (text == 15 && !blank);
      const bool bold = text >= 8 && text < 15;
      const bool blink = cell.attr & 0x80;
      const bool terminalsOwnColours =
          shown.foreground == -1 && shown.background == -1 && shown.foregroundRgb == -1 && shown.backgroundRgb == -1;
      if (glyph == ExpectedGlyph(cell.ch, caps) && terminalsOwnColours && shown.reverse == reverse &&
          shown.blink == blink && (blank || shown.bold == bold))
        continue;
      if (++count > 8) continue;
      report += "(" + std::to_string(column) + "," + std::to_string(row) + ") attribute " + Hex(cell.attr) +
                ", got U+" + Hex(glyph) + " " + std::to_string(shown.foreground) + "/" +
                std::to_string(shown.background) + (shown.reverse ? " reverse" : "") + (shown.bold ? " bold" : "") +
                (shown.blink ? " blink" : "") + "\n";
    }
  }
  if (count > 8) report += std::to_string(count - 8) + " more\n";
  if (vt.CursorColumn() != console.CursorColumn() || vt.CursorRow() != console.CursorRow()) report += "cursor moved\n";
  return report;
}

// A console, the renderer and an emulator that receives every frame.
struct Rig {
  // The capabilities set the size of the emulator as well, so both sides start with the same
  // window. A test that resizes one later has to resize the other.
  explicit Rig(TerminalCapabilities capabilities)
      : caps(capabilities), renderer(capabilities), vt(capabilities.columns, capabilities.rows) {}

  // Renders and feeds in one step. Bytes rendered without being fed would leave the emulator
  // behind what the renderer believes is on the screen, and later comparisons would fail for that
  // reason alone.
  std::string Present() {
    const std::string bytes = renderer.Render(console.CurrentFrame());
    vt.Feed(bytes);
    return bytes;
  }
  // An empty result means agreement. Tests compare it with "" so that a failure prints the list of
  // differing cells.
  std::string Shows() const {
    return caps.Monochrome() ? MonochromeDifferences(vt, console, caps) : Differences(vt, console, caps);
  }

  TerminalCapabilities caps;
  // Has to stand before console, which is built from it: members are initialised in the order of
  // their declaration.
  ScriptedDevice device;
  Console console{device};
  Renderer renderer;
  test::VtermScreen vt;
};

// A fixed pseudo-random sequence, the same on every platform.
struct Random {
  uint32_t state = 12345;
  // Returns 0 to bound - 1, and bound must be positive. The unsigned state wraps at 32 bits by
  // definition, and the low eight bits are dropped because in a generator of this kind they repeat
  // after short periods.
  int Next(int bound) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
  }
};

// Makes one edit, weighted by the number of cases: three in ten write a run of arbitrary bytes,
// two in ten type a single character. The snapshot lives in the caller, so cells saved by one call
// can be put back many frames later, which changes large parts of the screen at once.
void RandomEdit(Console& console, Random& random, ScreenCells& snapshot) {
  switch (random.Next(10)) {
    case 0:
    case 1:
    case 2: {  // a run of any bytes, controls included, at a random place
      console.MoveCursor(random.Next(kColumns) + 1, random.Next(kRows) + 1);
      // Colours from 16 up add blink to the text, so half of these runs blink.
      console.SetTextColor(static_cast<uint8_t>(random.Next(32)));
      console.SetBackColor(static_cast<uint8_t>(random.Next(8)));
      std::string text;
      for (int n = random.Next(12) + 1; n > 0; --n) text += static_cast<char>(random.Next(256));
      console.WriteText(text);
      break;
    }
    case 3:
    case 4:  // typing
      console.WriteText(std::string(1, static_cast<char>(' ' + random.Next(95))));
      break;
    case 5:
      console.MoveCursor(random.Next(kColumns) + 1, random.Next(kRows) + 1);
      break;
    case 6:  // at the end of the screen: wraps and scrolls
      // Starts in columns 75 to 80 of the last row and writes one to ten characters. Ten from
      // column 78 fill three cells and carry on in a new row, which scrolls the console; a short
      // run from column 75 stays in place.
      console.MoveCursor(kColumns - random.Next(6), kRows);
      console.WriteText(
          std::string(static_cast<size_t>(random.Next(10) + 1), static_cast<char>('a' + random.Next(26))));
      break;
    case 7:
      // A clear comes in one of four such edits, so that most of the frames still have content to
      // compare; the other three take a new snapshot.
      if (random.Next(4) == 0) {
        console.SetBackColor(static_cast<uint8_t>(random.Next(8)));
        console.ClearScreen();
      } else {
        console.ReadScreenCells(snapshot);
      }
      break;
    case 8:
      console.WriteScreenCells(snapshot);
      break;
    default: {  // a field redrawn in one colour, as the screens do
      console.MoveCursor(random.Next(40) + 1, random.Next(kRows) + 1);
      console.SetTextColor(static_cast<uint8_t>(random.Next(16)));
      console.SetBackColor(static_cast<uint8_t>(random.Next(8)));
      console.WriteText(std::string(static_cast<size_t>(random.Next(30) + 1), static_cast<char>(random.Next(256))));
      break;
    }
  }
}

struct Variant {
  const char* name;
  TerminalCapabilities caps;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed parameter
// instead of the raw bytes of the struct.
void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

class RendererThroughEmulator : public testing::TestWithParam<Variant> {};

// Compares after every frame, because an error in the renderer's idea of the screen may show only
// when a later change builds on it. ASSERT stops at the first bad frame, since the ones after it
// would mostly repeat the same error.
TEST_P(RendererThroughEmulator, EveryFrameShowsTheConsoleCells) {
  Rig rig(GetParam().caps);
  Random random;
  ScreenCells snapshot{};
  // Fills the snapshot with real cells first: an edit may restore it before any edit has saved
  // one.
  rig.console.ReadScreenCells(snapshot);
  for (int frame = 0; frame < 400; ++frame) {
    for (int edits = random.Next(3) + 1; edits > 0; --edits) RandomEdit(rig.console, random, snapshot);
    const std::string bytes = rig.Present();
    ASSERT_EQ(rig.Shows(), "") << "frame " << frame;
    if (rig.caps.Monochrome()) {
      ASSERT_EQ(test::ColourSgr(bytes), "") << "frame " << frame;
    }
    ASSERT_EQ(test::AbsoluteMoves(bytes, rig.caps.columnAddress, rig.caps.rowAddress), "") << "frame " << frame;
  }
  // The console scrolls often during these edits, but the renderer must redraw the rows and never
  // make the terminal itself scroll.
  EXPECT_EQ(rig.vt.Scrolled(), 0);
  EXPECT_EQ(rig.Present(), "") << "an unchanged frame sends nothing";
}

// The names become parts of the test names, so they may hold only letters, digits and underscores,
// and no two may be equal.
INSTANTIATE_TEST_SUITE_P(Terminals, RendererThroughEmulator,
                         testing::Values(Variant{"Utf8With16Colours", Modern()},
                                         Variant{"FixedEntriesOf256Colours", Coloured(ColorForm::kFixed256)},
                                         Variant{"DirectColour", Coloured(ColorForm::kDirect)},
                                         Variant{"EightColoursWithoutBce", EightColours()},
                                         Variant{"LineDrawingSet", LineDrawingOnly()},
                                         Variant{"Rows24", Sized(Modern(), kColumns, kMinimumRows)},
                                         Variant{"LargerWindow", Sized(EightColours(), 100, 30)},
                                         Variant{"NoColoursUtf8", NoColours(true)},
                                         Variant{"NoColoursLineDrawing", NoColours(false)}),
                         [](const testing::TestParamInfo<Variant>& param) { return std::string(param.param.name); });

TEST(Renderer, AllCodesShowTheirGlyphsAndNoControlByteGoesOutRaw) {
  for (const TerminalCapabilities& caps : {Modern(), LineDrawingOnly()}) {
    Rig rig(caps);
    for (int code = 0; code < 256; ++code) {
      // Lays the codes out in four rows of 64 from row 2 on: code 201 is 3 * 64 + 9 and lands in
      // column 10 of row 5.
      rig.console.MoveCursor(code % 64 + 1, code / 64 + 2);
      // Runs from 1 to 31, so that bright and blinking text occur and no glyph is drawn in colour
      // 0.
      rig.console.SetTextColor(static_cast<uint8_t>(code % 31 + 1));
      rig.console.SetBackColor(static_cast<uint8_t>(code % 8));
      ScreenCells cells;
      rig.console.ReadScreenCells(cells);
      const size_t index = CellIndex(code % 64 + 1, code / 64 + 2);
      // Stores the code straight into the cells, since written as text the carriage return, line
      // feed and other controls could act instead of showing a glyph. Each cell is a character
      // byte followed by its attribute, and reading the screen anew in each pass keeps the codes
      // placed before.
      cells[2 * index] = static_cast<uint8_t>(code);
      cells[2 * index + 1] = rig.console.Attribute();
      rig.console.WriteScreenCells(cells);
    }
    const std::string bytes = rig.Present();
    EXPECT_EQ(rig.Shows(), "") << caps.utf8;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        EXPECT_TRUE(bytes[i + 1] == '[' || bytes[i + 1] == '(') << "ESC at " << i << " starts no sequence";
      } else {
        // The three controls let through are the ones the renderer moves the cursor with. DEL lies
        // above 0x20 and so needs a check of its own.
        EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n' || b == '\b') << "control byte " << int{b} << " at " << i;
        EXPECT_NE(b, 0x7F);
        if (!caps.utf8) {
          EXPECT_LT(b, 0x80) << "non-ASCII byte at " << i;
        }
      }
    }
  }
  // The left arrow of a damaged file's ESC byte.
  Rig rig(Modern());
  rig.console.WriteText("\x1b");
  rig.Present();
  EXPECT_EQ(rig.vt.At(1, 1).glyph, U'\u2190');
}

TEST(Renderer, LineDrawingOutsideUtf8) {
  Rig rig(LineDrawingOnly());
  rig.console.WriteText("\xC9\xCD\xBB\xB0 \x82\x1b");
  const std::string bytes = rig.Present();
  EXPECT_EQ(rig.Shows(), "");
  // The four box and shade characters share one switch into the line-drawing set, and the blank
  // after them goes out before the switch back. Only the 'e' that stands in for 0x82 needs ASCII
  // again, as in the drawing set letters would turn into lines.
  EXPECT_NE(bytes.find("\x1b(0lqka \x1b(Be<"), std::string::npos) << bytes;
}

TEST(Renderer, FirstFrameOfABlackScreenIsAClear) {
  Rig rig(Modern());
  rig.console.ClearScreen();
  // The colour comes before the clear because back colour erase paints with the background in
  // force at that moment. The last sequence then puts the cursor at the top left.
  EXPECT_EQ(rig.Present(), "\x1b[0;30;40m\x1b[2J\x1b[H");
  EXPECT_EQ(rig.Shows(), "");
}

TEST(Renderer, FirstFramePaintsEveryCellWhereAClearCannotBeTrusted) {
  Rig rig(EightColours());
  rig.console.ClearScreen();
  const std::string bytes = rig.Present();
  EXPECT_EQ(rig.Shows(), "");
  // At least 2000 blanks, one for each of the 80 x 25 cells.
  EXPECT_GE(std::count(bytes.begin(), bytes.end(), ' '), kColumns * kRows);
}

TEST(Renderer, FirstFrameOfAColouredScreenSkipsTheBlackClear) {
  Rig rig(Modern());
  rig.console.SetBackColor(1);
  rig.console.ClearScreen();
  const std::string bytes = rig.Present();
  EXPECT_EQ(rig.Shows(), "");
  // No colour goes out ahead of the clear: a black background set for it would be wasted, since
  // the blue screen covers all of it.
  EXPECT_TRUE(bytes.starts_with("\x1b[2J")) << bytes.substr(0, 20);
}

// Exact bytes of the common small changes, from a terminal that already shows
// the previous frame.
TEST(Renderer, TypingCostsTheGlyph) {
  Rig rig(Modern());
  rig.console.ClearScreen();
  rig.console.SetTextColor(14);
  rig.console.SetBackColor(1);
  rig.console.MoveCursor(10, 5);
  rig.console.WriteText("abc");
  rig.Present();

  // The console's cursor already stands at column 13, right after "abc", and the colours in force
  // still fit, so neither a move nor an SGR is due.
  rig.console.WriteText("d");
  EXPECT_EQ(rig.Present(), "d");
  rig.console.WriteText("\xE9");
  EXPECT_EQ(rig.Present(), "\u0398");
  EXPECT_EQ(rig.Present(), "");
  rig.console.MoveCursor(14, 5);
  // The glyph at column 14 left the cursor at 15, and one backspace is the shortest way back by a
  // column.
  EXPECT_EQ(rig.Present(), "\b");
  rig.console.SetTextColor(15);
  rig.console.WriteText("d");
  // Yellow to white changes only the text colour; the blue background stays in force and isn't
  // sent again.
  EXPECT_EQ(rig.Present(), "\x1b[97md");
  EXPECT_EQ(rig.Shows(), "");
}

TEST(Renderer, OneCellElsewhereAndBack) {
  Rig rig(Modern());
  rig.console.ClearScreen();
  rig.console.WriteText("Menu");
  rig.console.MoveCursor(1, 12);
  rig.Present();

  rig.console.MoveCursor(40, 10);
  rig.console.WriteText("Z");
  rig.console.MoveCursor(1, 12);
  // After the Z the cursor is at column 41 of row 10. Two line feeds and a carriage return reach
  // row 12, column 1 in three bytes, where the absolute move "\x1b[12H" takes five.
  EXPECT_EQ(rig.Present(), "\x1b[10;40HZ\n\n\r");

  // After the last column the cursor's place is unknown: an absolute move.
  rig.console.MoveCursor(80, 3);
  rig.console.WriteText("X");
  // The console has wrapped to column 1 of row 4, and the move leaves out the column because it
  // defaults to 1.
  EXPECT_EQ(rig.Present(), "\x1b[3;80HX\x1b[4H");
  EXPECT_EQ(rig.Shows(), "");
}

TEST(Renderer, ShortRunsOfUnchangedCellsAreRewrittenInsteadOfSkipped) {
  Rig rig(Modern());
  rig.console.ClearScreen();
  rig.console.WriteText("ABCDE");
  rig.Present();

  rig.console.MoveCursor(1, 1);
  rig.console.WriteText("a");
  rig.console.MoveCursor(3, 1);
  rig.console.WriteText("c");
  rig.console.MoveCursor(6, 1);
  // The unchanged B costs one byte, less than any sequence that would jump over it. D and E are
  // rewritten for the same reason, to bring the cursor to column 6.
  EXPECT_EQ(rig.Present(), "\raBcDE");
  EXPECT_EQ(rig.Shows(), "");
}

// A screen left for the menu: most cells turn blank, which a clear does in a
// few bytes where every blank written costs one.
TEST(Renderer, AFrameThatBlanksMostOfTheScreenIsAClear) {
  Rig rig(Modern());
  rig.console.ClearScreen();
  rig.console.SetTextColor(9);
  for (int row = 1; row <= kRows; ++row) {
    rig.console.MoveCursor(1, row);
    // Stops one column short, because filling the last column of the bottom row would wrap and
    // scroll the console.
    rig.console.WriteText(std::string(kColumns - 1, '\xB2'));
  }
  rig.Present();

  rig.console.SetTextColor(7);
  rig.console.ClearScreen();
  rig.console.WriteText(" Menu");
  const std::string bytes = rig.Present();
  EXPECT_EQ(rig.Shows(), "");
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos) << bytes;
  // The shading covered 79 * 25 = 1975 cells, so writing blanks over it would take far more than
  // this limit.
  EXPECT_LT(bytes.size(), 40u) << bytes;
  // Where a clear paints in the terminal's own colours, blanks are written.
  Rig plain(EightColours());
  plain.console.WriteText(std::string(kColumns * 3, 'x'));
  plain.Present();
  plain.console.ClearScreen();
  EXPECT_EQ(plain.Present().find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(plain.Shows(), "");
}

// Every palette colour as text and as background, in every colour form: the
// emulator shows the palette's own RGB (direct), the nearest fixed entry
// (256), the ANSI number (16, 8 with bold for bright text), or reverse video
// and bold (none).
TEST(Renderer, EveryPaletteColourShowsInTheTerminalsColourForm) {
  for (const ColorForm form :
       {ColorForm::kNone, ColorForm::kEight, ColorForm::kSixteen, ColorForm::kFixed256, ColorForm::kDirect}) {
    Rig rig(form == ColorForm::kNone ? NoColours(true) : Coloured(form));
    for (int color = 0; color < 16; ++color) {
      // Every second column is used, which leaves a cell between neighbouring samples, so a colour
      // that spills over is noticed.
      rig.console.MoveCursor(2 * color + 1, 2);
      ColorWrite(rig.console, static_cast<uint8_t>(color), "X");
      rig.console.MoveCursor(2 * color + 1, 3);
      rig.console.SetTextColor(palette::kWhite);
      rig.console.SetBackColor(static_cast<uint8_t>(color));
      rig.console.WriteText("Y");
    }
    const std::string bytes = rig.Present();
    EXPECT_EQ(rig.Shows(), "") << static_cast<int>(form);
    // Brown, not the terminal's dark yellow, where the terminal can be told.
    if (form == ColorForm::kDirect) {
      EXPECT_NE(bytes.find("38;2;170;85;0"), std::string::npos) << bytes;
    }
    if (form == ColorForm::kFixed256) {
      // Brown 0xAA5500 is nearest the cube levels 175, 95 and 0, which are steps 3, 1 and 0: 16 +
      // 36 * 3 + 6 * 1 + 0 = 130.
      EXPECT_NE(bytes.find("38;5;130"), std::string::npos) << bytes;
    }
  }
}

TEST(Renderer, AColourChangeIsOneShortSgrInEveryForm) {
  struct Case {
    ColorForm form;
    std::string_view change;
  };
  // Yellow on blue becomes white on blue, so only the foreground may be named. With eight colours
  // yellow has already turned bold on, and bright white needs nothing but the number 37.
  for (const Case& c :
       {Case{ColorForm::kEight, "\x1b[37md"}, Case{ColorForm::kSixteen, "\x1b[97md"},
        Case{ColorForm::kFixed256, "\x1b[38;5;231md"}, Case{ColorForm::kDirect, "\x1b[38;2;255;255;255md"}}) {
    TerminalCapabilities caps = Coloured(c.form);
    Rig rig(caps);
    rig.console.ClearScreen();
    rig.console.SetTextColor(palette::kYellow);
    rig.console.SetBackColor(palette::kBlue);
    rig.console.WriteText("abc");
    rig.Present();
    rig.console.SetTextColor(palette::kWhite);
    rig.console.WriteText("d");
    EXPECT_EQ(rig.Present(), c.change) << static_cast<int>(c.form);
    EXPECT_EQ(rig.Shows(), "");
  }
}

TEST(Renderer, BrightTextWithEightColoursIsBold) {
  Rig rig(EightColours());
  rig.console.ClearScreen();
  rig.console.WriteText("ab");
  rig.Present();

  rig.console.SetTextColor(15);
  rig.console.WriteText("c");
  // White 15 and grey 7 share the ANSI number 7 and differ only in boldness, so bold alone is
  // switched on here and off again below.
  EXPECT_EQ(rig.Present(), "\x1b[1mc");
  rig.console.SetTextColor(7);
  rig.console.WriteText("d");
  EXPECT_EQ(rig.Present(), "\x1b[22md");
  // Adding 16 sets blink. Colour 4 is DOS red, ANSI number 1, hence 31 for the text and 5 for the
  // blinking in one sequence.
  rig.console.SetTextColor(16 + 4);
  rig.console.WriteText("e");
  EXPECT_EQ(rig.Present(), "\x1b[31;5me");
  EXPECT_EQ(rig.Shows(), "");
}

// What the screens draw, as a terminal without colours shows it: the
// highlight bar and the active value in reverse video, bright text in bold.
TEST(Renderer, WithoutColoursTheHighlightIsReverseVideo) {
  Rig rig(NoColours(true));
  ColorWrite(rig.console, 14, " Textcolor config...");
  rig.console.MoveCursor(1, 3);
  rig.console.SetTextColor(15);
  rig.console.SetBackColor(1);
  rig.console.WriteText("Color for the bulletin text");
  rig.console.MoveCursor(1, 4);
  ColorWrite(rig.console, 7, "Color for the lines");
  rig.console.MoveCursor(1, 6);
  ColorWrite(rig.console, 15, "C:\\SBBS");
  ColorWrite(rig.console, 9, "\xB2\xB2");
  rig.console.MoveCursor(1, 7);
  ColorWrite(rig.console, 9, "24");
  ColorWrite(rig.console, 1, "\xB2");
  rig.console.MoveCursor(1, 8);
  ColorWrite(rig.console, 31, "blinking white");
  const std::string bytes = rig.Present();
  EXPECT_EQ(rig.Shows(), "");
  EXPECT_EQ(test::ColourSgr(bytes), "") << bytes;

  // Joins the words without a separator, so two attributes read as "reverseblink" and a plain cell
  // gives an empty string.
  const auto look = [&](int column, int row) {
    const test::ShownCell cell = rig.vt.At(column, row);
    return std::string(cell.reverse ? "reverse" : "") + (cell.bold ? "bold" : "") + (cell.blink ? "blink" : "");
  };
  EXPECT_EQ(look(2, 1), "bold") << "the title";
  // The first letter, the blank after "Color" and the last letter of the 27-character item.
  for (int column : {1, 6, 27}) EXPECT_EQ(look(column, 3), "reverse") << "the highlight bar, blanks too";
  EXPECT_EQ(look(1, 4), "") << "an item not highlighted";
  EXPECT_EQ(look(1, 6), "reverse") << "the active value";
  // The path is seven characters long, so its shading begins in column 8.
  EXPECT_EQ(look(8, 6), "bold") << "its shading";
  EXPECT_EQ(look(1, 7), "bold") << "an inactive value";
  EXPECT_EQ(look(3, 7), "") << "its shading";
  EXPECT_EQ(look(1, 8), "reverseblink");
}

TEST(Renderer, WithoutColoursTheNoticeAndTheEpilogueSendNoColour) {
  // At 60 x 20 the window is too small for the console, so this frame is the notice, which must do
  // without colours as well.
  Rig small(Sized(NoColours(true), 60, 20));
  EXPECT_EQ(test::ColourSgr(small.Present()), "");
  Rig rig(NoColours(true));
  ColorWrite(rig.console, 13, " Bye for now... \r\n");
  const std::string epilogue = rig.renderer.Epilogue(rig.console.CurrentFrame());
  EXPECT_EQ(test::ColourSgr(epilogue), "") << epilogue;
  // Colour 13 is bright, and without colours that leaves only bold after the reset.
  EXPECT_NE(epilogue.find("\x1b[0;1m"), std::string::npos) << epilogue;
}

TEST(Renderer, Row25OfA24RowWindowIsNeverWritten) {
  Rig rig(Sized(Modern(), kColumns, 24));
  rig.console.ClearScreen();
  rig.console.MoveCursor(1, 25);
  rig.console.WriteText("bottom row");
  const std::string bytes = rig.Present();
  EXPECT_EQ(rig.Shows(), "");
  EXPECT_EQ(bytes.find("\x1b[25"), std::string::npos);
  // The console's cursor is on row 25, so it must be held on the last row there is, and without
  // scrolling the picture up to get there.
  EXPECT_EQ(rig.vt.CursorRow(), 24);
  EXPECT_EQ(rig.vt.Scrolled(), 0);
}

TEST(Renderer, TheLastCellIsLeftAloneWhereWritingItScrolls) {
  TerminalCapabilities caps = Modern();
  caps.lastCellScrolls = true;
  Rig rig(caps);
  ScreenCells cells;
  rig.console.ReadScreenCells(cells);
  // The last two bytes are the bottom right cell, its character first; the two before them are
  // column 79. The neighbour shows that the rest of the row is still drawn up to the very end.
  cells[kCellBytes - 2] = 'X';
  cells[kCellBytes - 4] = 'W';
  rig.console.WriteScreenCells(cells);
  rig.Present();
  EXPECT_EQ(Differences(rig.vt, rig.console, caps, true), "");
  EXPECT_EQ(rig.vt.At(79, 25).glyph, U'W');
  // Zero, not a space: nothing at all may be written there, not even a blank.
  EXPECT_EQ(rig.vt.At(80, 25).glyph, 0u);
}

// Reads the screen as one line of text: blank rows are skipped, the others are trimmed at both
// ends and joined by a space, so the result doesn't depend on how the notice is wrapped or placed.
// The multiplication sign becomes "x"; other characters are narrowed to one byte, so the text has
// to be ASCII.
std::string ScreenText(const test::VtermScreen& vt, int columns, int rows) {
  std::string text;
  for (int row = 1; row <= rows; ++row) {
    std::u32string line;
    for (int column = 1; column <= columns; ++column) {
      const char32_t glyph = vt.At(column, row).glyph;
      line += glyph == 0 ? U' ' : glyph;
    }
    const size_t first = line.find_first_not_of(U' ');
    if (first == std::u32string::npos) continue;
    line = line.substr(first, line.find_last_not_of(U' ') - first + 1);
    if (!text.empty()) text += ' ';
    for (char32_t c : line) text += c == U'\u00D7' ? std::string("x") : std::string(1, static_cast<char>(c));
  }
  return text;
}

TEST(Renderer, ASmallWindowShowsANoticeUntilItIsLargeEnough) {
  Rig rig(Sized(Modern(), 60, 20));
  rig.console.WriteText("menu");
  rig.Present();
  EXPECT_EQ(ScreenText(rig.vt, 60, 20), "chvoxcfg needs a terminal of at least 80 x 24 (this one is 60 x 20)");
  rig.console.WriteText(" changes");
  // While the notice is up, edits to the console change nothing that is shown, so no bytes are
  // due.
  EXPECT_EQ(rig.Present(), "");

  // One column too few is enough to keep the notice, which is drawn again with the new size.
  rig.renderer.Resize(79, 24);
  rig.vt.Resize(79, 24);
  rig.Present();
  EXPECT_EQ(ScreenText(rig.vt, 79, 24), "chvoxcfg needs a terminal of at least 80 x 24 (this one is 79 x 24)");

  // Narrower than its longest words, the notice cuts them to the window.
  rig.renderer.Resize(6, 20);
  rig.vt.Resize(6, 20);
  rig.Present();
  // In six columns "chvoxcfg" is cut to "chvoxc" and "terminal" to "termin"; the shorter words
  // stay whole.
  EXPECT_EQ(ScreenText(rig.vt, 6, 20), "chvoxc needs a termin of at least 80 x 24 (this one is 6 x 20)");

  rig.renderer.Resize(kColumns, kRows);
  rig.vt.Resize(kColumns, kRows);
  rig.Present();
  EXPECT_EQ(rig.Shows(), "");
}

TEST(Renderer, ResizeRepaintsEverything) {
  Rig rig(Modern());
  rig.console.SetBackColor(1);
  rig.console.ClearScreen();
  rig.console.WriteText("text");
  rig.Present();
  rig.vt.Feed("\x1b[HXXXX\x1b[10;10HYYYY");  // the window lost part of its picture
  // The size is the same as before, yet the call must make the renderer forget what it has sent.
  // The stray letters went to the emulator behind its back, so a frame of changes alone would
  // leave them standing.
  rig.renderer.Resize(kColumns, kRows);
  rig.Present();
  EXPECT_EQ(rig.Shows(), "");
}

TEST(Renderer, Epilogue) {
  ScriptedDevice device;
  Console console(device);
  console.ClearScreen();
  console.SetTextColor(13);
  console.WriteText(" Bye for now... \r\n");
  console.SetTextColor(7);
  // The epilogue prints the rows above the cursor again as ordinary lines, each ending with a
  // reset and a line feed. The blank written after the dots is kept, while the untouched cells to
  // its right are not sent.
  EXPECT_EQ(Renderer(Modern()).Epilogue(console.CurrentFrame()), "\x1b[0;95;40m Bye for now... \x1b[0m\n");
  EXPECT_EQ(Renderer(EightColours()).Epilogue(console.CurrentFrame()), "\x1b[0;1;35;40m Bye for now... \x1b[0m\n");
  EXPECT_EQ(Renderer(Coloured(ColorForm::kDirect)).Epilogue(console.CurrentFrame()),
            "\x1b[0;38;2;255;85;255;48;2;0;0;0m Bye for now... \x1b[0m\n");

  console.WriteText("\r\n\x82t\xE9\r\n");
  // The empty row in between is only a line feed, with no colour or reset. Without UTF-8 the last
  // row's 0x82 and 0xE9 go out as 'e' and 'O'.
  EXPECT_EQ(Renderer(LineDrawingOnly()).Epilogue(console.CurrentFrame()),
            "\x1b[0;95;40m Bye for now... \x1b[0m\n"
            "\n"
            "\x1b[0;37;40metO\x1b[0m\n");

  // With the cursor on the first row there are no rows above it, so nothing is printed although
  // the screen still holds text.
  console.MoveCursor(5, 1);
  EXPECT_EQ(Renderer(Modern()).Epilogue(console.CurrentFrame()), "");
}

}  // namespace
}  // namespace chvox
