#include "wire/emulator.h"

namespace chvox::bench {
namespace {

EmulatorColor ColorOf(const VTermColor& color) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return {};
  if (VTERM_COLOR_IS_INDEXED(&color)) return {EmulatorColor::Kind::Indexed, color.indexed.idx};
  return {EmulatorColor::Kind::Rgb,
          (uint32_t{color.rgb.red} << 16) | (uint32_t{color.rgb.green} << 8) | color.rgb.blue};
}

}  // namespace

Emulator::Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, 1);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen, 1);
  callbacks_.settermprop = OnTermProp;
  vterm_screen_set_callbacks(screen, &callbacks_, this);
  vterm_screen_reset(screen, 1);
}

Emulator::~Emulator() { vterm_free(vt_); }

int Emulator::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursorVisible_ = value->boolean != 0;
  return 1;
}

void Emulator::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  // Answers to the program's queries are the harness's business.
  char discard[256];
  while (vterm_output_read(vt_, discard, sizeof discard) > 0) {
  }
}

EmulatorScreen Emulator::Snapshot() const {
  VTerm* vt = vt_;
  EmulatorScreen screen;
  vterm_get_size(vt, &screen.rows, &screen.columns);
  screen.cells.resize(static_cast<size_t>(screen.rows) * static_cast<size_t>(screen.columns));
  VTermScreen* vs = vterm_obtain_screen(vt);
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(vs, VTermPos{row, column}, &cell);
      EmulatorCell& out =
          screen.cells[static_cast<size_t>(row) * static_cast<size_t>(screen.columns) + static_cast<size_t>(column)];
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        out.chars[static_cast<size_t>(i)] = cell.chars[i];
      out.pen = EmulatorPen{ColorOf(cell.fg),        ColorOf(cell.bg),
                            cell.attrs.bold != 0,    static_cast<uint8_t>(cell.attrs.underline),
                            cell.attrs.italic != 0,  cell.attrs.blink != 0,
                            cell.attrs.reverse != 0, cell.attrs.strike != 0};
    }
  }

  VTermState* state = vterm_obtain_state(vt);
  VTermPos cursor{};
  vterm_state_get_cursorpos(state, &cursor);
  screen.cursorRow = cursor.row;
  screen.cursorColumn = cursor.col;
  screen.cursorVisible = cursorVisible_;
  auto attr = [state](VTermAttr which) {
    VTermValue value{};
    vterm_state_get_penattr(state, which, &value);
    return value;
  };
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
