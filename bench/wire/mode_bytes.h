#pragma once
// A step's bytes split into the picture's and the terminal modes'. The
// picture is what the lower bound counts: glyphs, cursor moves, line breaks,
// erases and SGR. Everything else sets a mode and changes no cell: private
// modes (CSI ? ... h/l: the alternate screen, autowrap, the cursor's
// visibility, bracketed paste), the cursor's shape (CSI n SP q), queries and
// keyboard flags (CSI ? u, CSI c, CSI > 1 u, CSI < u), window operations
// (CSI t), character set designations (ESC ( B) and strings (OSC, DCS).
#include <cstddef>
#include <string_view>

namespace chvox::bench {

struct WireBytes {
  size_t picture = 0;
  size_t modes = 0;
};

WireBytes SplitModes(std::string_view bytes);

}  // namespace chvox::bench
