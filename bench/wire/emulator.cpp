/*
 * Copies the state of a libvterm terminal into plain values. Feed passes bytes on and takes the
 * replies off the terminal; Snapshot reads out cells, cursor and pen, turning 1-based positions
 * into 0-based ones and passing colours through ColorOf.
 */
#include "wire/emulator.h"

namespace chvox::bench {
namespace {

// The default test comes first because libvterm flags a default colour on top of an index or RGB
// value, which would otherwise be taken. RGB 1, 2, 3 packs to 0x010203.
EmulatorColor ColorOf(const VTermColor& color) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return {};
  if (VTERM_COLOR_IS_INDEXED(&color)) return {EmulatorColor::Kind::Indexed, color.indexed.idx};
  return {EmulatorColor::Kind::Rgb,
          (uint32_t{color.rgb.red} << 16) | (uint32_t{color.rgb.green} << 8) | color.rgb.blue};
}

}  // namespace

void Emulator::Feed(std::string_view bytes) {
  terminal_.Feed(bytes);
  // Answers to the program's queries are the harness's business.
  terminal_.TakeReplies();
}

EmulatorScreen Emulator::Snapshot() const {
  EmulatorScreen screen;
  screen.rows = terminal_.Rows();
  screen.columns = terminal_.Columns();
  screen.cells.resize(static_cast<size_t>(screen.rows) * static_cast<size_t>(screen.columns));
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column) {
      VTermScreenCell cell{};
      // CellAt counts from 1 and takes the column first, while the vector runs row by row from 0:
      // row 2, column 5 of 80 columns is index 165.
      terminal_.CellAt(column + 1, row + 1, cell);
      EmulatorCell& out =
          screen.cells[static_cast<size_t>(row) * static_cast<size_t>(screen.columns) + static_cast<size_t>(column)];
      // A cell with every slot in use has no closing 0, so the slot count bounds the loop too.
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        out.chars[static_cast<size_t>(i)] = cell.chars[i];
      out.pen = EmulatorPen{ColorOf(cell.fg),        ColorOf(cell.bg),
                            cell.attrs.bold != 0,    static_cast<uint8_t>(cell.attrs.underline),
                            cell.attrs.italic != 0,  cell.attrs.blink != 0,
                            cell.attrs.reverse != 0, cell.attrs.strike != 0};
    }
  }

  screen.cursorRow = terminal_.CursorRow() - 1;
  screen.cursorColumn = terminal_.CursorColumn() - 1;
  const auto attr = [this](VTermAttr which) { return terminal_.PenAttribute(which); };
  screen.pen.fg = ColorOf(attr(VTERM_ATTR_FOREGROUND).color);
  screen.pen.bg = ColorOf(attr(VTERM_ATTR_BACKGROUND).color);
  screen.pen.bold = attr(VTERM_ATTR_BOLD).boolean != 0;
  screen.pen.underline = static_cast<uint8_t>(attr(VTERM_ATTR_UNDERLINE).number);
  screen.pen.italic = attr(VTERM_ATTR_ITALIC).boolean != 0;
  screen.pen.blink = attr(VTERM_ATTR_BLINK).boolean != 0;
  screen.pen.reverse = attr(VTERM_ATTR_REVERSE).boolean != 0;
  screen.pen.strike = attr(VTERM_ATTR_STRIKE).boolean != 0;
  return screen;
}

}  // namespace chvox::bench
