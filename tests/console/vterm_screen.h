#pragma once
// A terminal emulator (libvterm) that the renderer's bytes are fed into, so
// tests see what a real terminal would show.
#include <vterm.h>

#include <string_view>

#include "console/device.h"

namespace chvox::test {

// One cell as the emulator shows it, colours as ANSI indexes 0-15 (bold with
// 0-7 counted as bright) or -1 for the terminal's default colour.
struct ShownCell {
  char32_t glyph = 0;  // 0: erased
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

class VtermScreen {
 public:
  VtermScreen(int columns, int rows);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int columns, int rows);
  // 1-based, like the console.
  ShownCell At(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  // Lines that scrolled off the top.
  int Scrolled() const { return scrolled_; }

 private:
  static int PushLine(int, const VTermScreenCell*, void* user);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int scrolled_ = 0;
};

}  // namespace chvox::test
