#pragma once
// The renderer's pen: the SGR state of the terminal, the pen that shows each
// cell in the terminal's colour form, and the cheapest SGR from the pen the
// terminal has to the one a cell needs.
#include <string>

#include "console/ansi/terminal_capabilities.h"
#include "console/device.h"

namespace chvox::render {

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

class Pens {
 public:
  explicit Pens(ColorForm colors) : colors_(colors) {}

  Pen For(Cell cell) const;
  // Whether `pen` shows `cell`: a blank shows neither its text colour nor
  // boldness, so those may differ.
  bool Fits(const Pen& pen, Cell cell) const;
  // Brings the terminal's `pen` to one that shows `cell`, unless it fits:
  // by the change or by a reset and the whole pen, whichever is shorter.
  // True when it reset.
  bool Set(Pen& pen, Cell cell, std::string& out) const;
  // The SGR that gives the terminal `want` from a reset.
  std::string FromReset(const Pen& want) const;

 private:
  // The attributes-only pen change; what it turns off it turns off by a
  // reset, as a VT100 knows no SGR 22, 25 or 27. True when it reset.
  bool SetMonochrome(Pen& pen, Cell cell, std::string& out) const;
  // The SGR parameters of a pen from a reset, and of the change from `pen`
  // to `want` (which `pen` then holds).
  static std::string MonochromeReset(const Pen& want);
  std::string ColorReset(const Pen& want) const;
  std::string ColorChange(Pen& pen, const Pen& want, bool blank) const;
  // A palette colour as text or background in the terminal's colour form.
  std::string ColorParameter(int color, bool text) const;

  ColorForm colors_;
};

}  // namespace chvox::render
