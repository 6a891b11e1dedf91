/* The screen every floor program draws: a box-drawing frame round the edge and
 * letters inside, with the colours changing every eight columns, so a frame
 * carries about as many colour changes and UTF-8 glyphs as a settings screen. */
#ifndef FLOOR_PATTERN_H
#define FLOOR_PATTERN_H

#define FLOOR_COLUMNS 80
#define FLOOR_ROWS 25

struct floor_cell {
  const char* glyph; /* UTF-8 */
  unsigned code;     /* the same glyph as a code point */
  int fg;            /* 0-15 */
  int bg;            /* 0-7 */
};

static inline struct floor_cell floor_cell_at(int column, int row) {
  static const char* const letters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  struct floor_cell cell;
  const int last_column = FLOOR_COLUMNS - 1, last_row = FLOOR_ROWS - 1;
  const int block = column / 8;
  cell.fg = 1 + (row * 3 + block) % 15;
  cell.bg = (row + block) % 8;
  if (cell.fg == cell.bg) cell.fg += 8;
  if (row == 0 && column == 0) {
    cell.glyph = "\xe2\x94\x8c", cell.code = 0x250C;
  } else if (row == 0 && column == last_column) {
    cell.glyph = "\xe2\x94\x90", cell.code = 0x2510;
  } else if (row == last_row && column == 0) {
    cell.glyph = "\xe2\x94\x94", cell.code = 0x2514;
  } else if (row == last_row && column == last_column) {
    cell.glyph = "\xe2\x94\x98", cell.code = 0x2518;
  } else if (row == 0 || row == last_row) {
    cell.glyph = "\xe2\x94\x80", cell.code = 0x2500;
  } else if (column == 0 || column == last_column) {
    cell.glyph = "\xe2\x94\x82", cell.code = 0x2502;
  } else {
    const int letter = (row + column) % 26;
    cell.glyph = letters[letter], cell.code = (unsigned)('A' + letter);
  }
  return cell;
}

#endif
