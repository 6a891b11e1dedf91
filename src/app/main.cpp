// chvoxcfg: the configuration editor for CHVOX.CFG in the current directory.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "app/program.h"
#include "console/program_exit.h"
#include "console/terminal/terminal.h"
#include "settings/file_system.h"

int main() {
  using namespace chvox;
  signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails with EFBIG (101) instead of killing the program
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
  }  // the terminal is restored here, before anything is printed
  std::fputs(result.standardOutput.c_str(), stdout);
  std::fputs(result.standardError.c_str(), stderr);
  std::fflush(stdout);
  return result.status;
}
