#pragma once
// A terminal emulator (libvterm) fed with a program's bytes and read back the
// way a real terminal would show them; the renderer's tests, the end-to-end
// harness and the wire benchmark all read the screen through it.
#include <vterm.h>

#include <string>
#include <string_view>

namespace chvox::test {

// Coordinates are 1-based (column, row), like the console's.
class VtermTerminal {
 public:
  VtermTerminal(int columns, int rows);
  ~VtermTerminal();
  VtermTerminal(const VtermTerminal&) = delete;
  VtermTerminal& operator=(const VtermTerminal&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // The cell as libvterm holds it; false outside the screen.
  bool CellAt(int column, int row, VTermScreenCell& cell) const;
  int CursorColumn() const;
  int CursorRow() const;
  // What the next glyph would be drawn with.
  VTermValue PenAttribute(VTermAttr attribute) const;

  bool CursorVisible() const { return cursorVisible_; }
  // The cursor's shape as DECSCUSR last set it (VTERM_PROP_CURSORSHAPE_*).
  int CursorShape() const { return cursorShape_; }
  bool CursorBlinks() const { return cursorBlinks_; }
  bool AltScreen() const { return altScreen_; }
  // The mouse reporting the program asked for (VTERM_PROP_MOUSE_*).
  int MouseMode() const { return mouseMode_; }
  int Bells() const { return bells_; }
  // Lines that scrolled off the top.
  int Scrolled() const { return scrolled_; }
  // A window title or icon name, if one was ever sent.
  const std::string& Title() const { return title_; }

  // Keys go out through libvterm so its cursor-key mode and paste mode apply.
  void Key(VTermKey key, VTermModifier modifiers);
  void Char(char32_t c, VTermModifier modifiers);
  void StartPaste();
  void EndPaste();
  // The mouse over the cell, through libvterm so the modes the program asked
  // for apply (nothing goes out without them): `button` (1 to 3) pressed and
  // released, or the wheel (4 up, 5 down) turned a notch.
  void Click(int column, int row, int button, VTermModifier modifiers);
  // What the terminal sends back: typed keys and answers to queries.
  std::string TakeReplies();

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnBell(void* user);
  static int OnPushLine(int columns, const VTermScreenCell* cells, void* user);

  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
  bool altScreen_ = false;
  int mouseMode_ = VTERM_PROP_MOUSE_NONE;
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursorBlinks_ = false;
  int bells_ = 0;
  int scrolled_ = 0;
  std::string title_;
};

}  // namespace chvox::test
