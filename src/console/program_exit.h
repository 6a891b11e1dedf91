#pragma once
// Every way the program ends early (a fatal I/O error, Ctrl-Break) unwinds to
// main as a ProgramExit, so the terminal is restored by its destructor before
// the closing lines are printed. It is the console's, whose Ctrl-Break ends
// the program first; the editor's load and save, above the console, end it
// this way at a fatal I/O error.
#include <string>

namespace chvox {

struct ProgramExit {
  int status = 0;
  std::string standardOutput;  // printed after the terminal is restored
  std::string standardError;
};

[[noreturn]] inline void EndProgram(int status, std::string standardOutput, std::string standardError = {}) {
  throw ProgramExit{status, std::move(standardOutput), std::move(standardError)};
}

// Ctrl-Break: type-ahead dropped, "^C" and a line break, status 255, nothing saved.
[[noreturn]] inline void CtrlBreak() { EndProgram(255, "^C\n"); }

}  // namespace chvox
