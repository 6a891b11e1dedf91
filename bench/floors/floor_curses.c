/* The curses floor: the same screen drawn through ncursesw, the way most
 * terminal programs draw, then a wait for one key. */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>
#include <wchar.h>

#include "floor_pattern.h"

int main(void) {
  setlocale(LC_ALL, "");
  if (initscr() == NULL) return 1;
  raw();
  noecho();
  curs_set(0);
  start_color();
  const int bright = COLORS >= 16;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      init_pair((short)(1 + fg * 8 + bg), (short)(bright ? fg : fg % 8), (short)bg);
    }
  }
  for (int row = 0; row < FLOOR_ROWS; ++row) {
    for (int column = 0; column < FLOOR_COLUMNS; ++column) {
      struct floor_cell cell = floor_cell_at(column, row);
      wchar_t text[2] = {(wchar_t)cell.code, 0};
      attr_t attrs = (!bright && cell.fg >= 8) ? A_BOLD : A_NORMAL;
      cchar_t wide;
      setcchar(&wide, text, attrs, (short)(1 + cell.fg * 8 + cell.bg), NULL);
      mvadd_wch(row, column, &wide); /* the bottom-right cell reports ERR although drawn */
    }
  }
  refresh();
  getch();
  endwin();
  return 0;
}
