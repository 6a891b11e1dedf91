// The C++ floor: the same screen as the plain C floor, built and linked like
// chvoxcfg (C++20, libstdc++, terminfo through libtinfo, the same flags), so
// it costs what this language and these libraries cost before any program
// logic runs.
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

extern "C" {
#include "floor_pattern.h"
}

namespace {

std::string_view Capability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || reinterpret_cast<intptr_t>(value) == -1) return {};
  return value;
}

void AppendSgr(std::string& out, int fg, int bg) {
  out += "\x1b[";
  out += std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
  out += ';';
  out += std::to_string(40 + bg);
  out += 'm';
}

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (done <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(done));
  }
}

}  // namespace

int main() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) return 1;  // unknown terminal
  termios saved{};
  const bool haveTty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveTty) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }

  std::string out;
  out.reserve(size_t{16} * 1024);
  out += Capability("smcup");
  out += Capability("civis");
  out += "\x1b[H";
  int lastFg = -1;
  int lastBg = -1;
  for (int row = 0; row < FLOOR_ROWS; ++row) {
    for (int column = 0; column < FLOOR_COLUMNS; ++column) {
      const floor_cell cell = floor_cell_at(column, row);
      if (cell.fg != lastFg || cell.bg != lastBg) {
        AppendSgr(out, cell.fg, cell.bg);
        lastFg = cell.fg;
        lastBg = cell.bg;
      }
      out += cell.glyph;
    }
  }
  WriteAll(out);

  char key = 0;
  while (read(STDIN_FILENO, &key, 1) < 0) {
  }
  std::string restore = "\x1b[0m";
  restore += Capability("cnorm");
  restore += Capability("rmcup");
  WriteAll(restore);
  if (haveTty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
