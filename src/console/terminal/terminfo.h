#pragma once
// What the terminfo database says about the terminal named by TERM.
#include <string>
#include <string_view>
#include <vector>

#include "console/ansi/key_decoder.h"

namespace chvox {

// The DECSCUSR shape of the DOS console's cursor: a blinking underline.
inline constexpr int kBlinkingUnderline = 3;

// What terminfo says; where it knows no entry for TERM, plain ANSI.
struct TerminfoEntry {
  std::string name;       // TERM
  std::string firstName;  // the entry's own name (TERM may be another of its names); empty: no entry
  // Its cursor addressing is ESC [ row ; column H, the form the program sends:
  // a terminal that moves its cursor so takes the other ANSI sequences too.
  bool ansiCursorAddressing = true;
  int colors = 8;
  bool directColor = false;  // RGB, or the older Tc: SGR 38;2 and 48;2 take RGB values
  bool backColorErase = false;
  bool columnAddress = true;  // hpa: CSI column G
  bool rowAddress = true;     // vpa: CSI row d
  bool autoMargin = true;
  bool deferredWrap = true;  // xenl: the cursor waits at the last column
  // The mouse reported in xterm's SGR form: the extended XM, which turns the
  // reports on, asks for mode 1006, or the mouse key kmous is its CSI <.
  bool sgrMouse = false;
  int width = 0;  // 0: not given
  int height = 0;
  std::string enterScreen, exitScreen;  // smcup rmcup
  std::string hideCursor, showCursor;   // civis cnorm
  std::string acsc, enterLineDrawing, exitLineDrawing;
  std::string enableLineDrawing;                // enacs: makes the line-drawing set reachable
  std::string enterAutoMargin, exitAutoMargin;  // smam rmam
  // The DOS console's blinking underline cursor (Ss with 3), and the
  // terminal's own (Se); both empty where the entry does not give both.
  std::string underlineCursor, ownCursor;
  std::vector<KeyString> keys;
};

// Reads the entry for `term`, the environment's TERM, as it applies to `fd`.
TerminfoEntry ReadTerminfo(std::string_view term, int fd);

}  // namespace chvox
