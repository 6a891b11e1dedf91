// chvoxcfg: the configuration editor for CHVOX.CFG in the current directory.
#include <unistd.h>

#include <cstdio>

#include "app/program.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal.h"
#include "program_exit.h"
#include "settings/posix_file_system.h"

int main() {
  using namespace chvox;
  ResetInheritedSignals();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("chvoxcfg: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  ProgramExit result;
  {
    std::string error;
    const std::unique_ptr<Terminal> terminal = Terminal::Open(STDIN_FILENO, STDOUT_FILENO, error);
    if (!terminal) {
      std::fprintf(stderr, "chvoxcfg: %s\n", error.c_str());
      return 1;
    }
    try {
      State state(*terminal);
      PosixFileSystem files;
      result.status = RunProgram(state, files);
      result.standardOutput = terminal->Epilogue(state.console);
    } catch (const ProgramExit& exit) {
      result = exit;
    }
    // Restored first; the closing lines go to the normal screen.
    terminal->Close(result.standardOutput);
  }
  std::fputs(result.standardError.c_str(), stderr);
  return result.status;
}
