#pragma once
// Every way the program ends early unwinds to main as a ProgramExit, through
// the host's run (console/host.h), which gives the screen back before the
// closing lines are printed. Two places start one: the console, where a
// device reported Ctrl-Break (Console::EndByBreak), and the editor's load
// and save, above the console, at a fatal I/O error. No device throws one: a
// device reports a break as a value.
#include <string>

namespace chvox {

struct ProgramExit {
  int status = 0;
  std::string standardOutput;  // printed after the screen is given back
  std::string standardError;
};

[[noreturn]] inline void EndProgram(int status, std::string standardOutput, std::string standardError = {}) {
  throw ProgramExit{status, std::move(standardOutput), std::move(standardError)};
}

}  // namespace chvox
