/* The plain C floor: one full 80 x 25 coloured screen written with hand-made
 * escape sequences in a single write, then a wait for one key. */
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "floor_pattern.h"

/* Appending does not check for room, so the whole screen has to fit: 2000 cells, each with at most
   one colour change. */
static char out[64 * 1024];
static size_t used;

static void put(const char* s, size_t n) {
  memcpy(out + used, s, n);
  used += n;
}

static void put_str(const char* s) { put(s, strlen(s)); }

static void put_sgr(int fg, int bg) {
  char sgr[16];
  /* Colours 0 to 7 map to 30 to 37 and 8 to 15 to 90 to 97, so 12 gives 94. */
  int n = snprintf(sgr, sizeof sgr, "\x1b[%d;%dm", fg < 8 ? 30 + fg : 90 + fg - 8, 40 + bg);
  put(sgr, (size_t)n);
}

static void write_all(const char* s, size_t n) {
  while (n > 0) {
    /* A write may take only part of the bytes; the loop sends the rest and gives up on an error. */
    ssize_t done = write(STDOUT_FILENO, s, n);
    if (done <= 0) return;
    s += done;
    n -= (size_t)done;
  }
}

int main(void) {
  struct termios saved, raw;
  int have_tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (have_tty) {
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  put_str("\x1b[?1049h\x1b[?25l\x1b[H");
  /* No cell has colour -1, so the first one sends its colours. */
  int last_fg = -1, last_bg = -1;
  for (int row = 0; row < FLOOR_ROWS; ++row) {
    for (int column = 0; column < FLOOR_COLUMNS; ++column) {
      struct floor_cell cell = floor_cell_at(column, row);
      if (cell.fg != last_fg || cell.bg != last_bg) {
        put_sgr(cell.fg, cell.bg);
        last_fg = cell.fg;
        last_bg = cell.bg;
      }
      put_str(cell.glyph);
    }
  }
  write_all(out, used);

  char key;
  /* Only an error repeats the read; a key or the end of input ends the wait. */
  while (read(STDIN_FILENO, &key, 1) < 0) {
  }
  static const char restore[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
  write_all(restore, sizeof restore - 1);
  if (have_tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
