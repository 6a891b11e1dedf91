// chvoxcfg: the configuration editor for CHVOX.CFG in the current directory.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "console/program_exit.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal.h"
#include "posix/posix_file_system.h"
#include "posix/standard_descriptors.h"

#ifndef CHVOX_VERSION
#define CHVOX_VERSION "unknown"
#endif

namespace {

// --help or --version: the text, before anything touches the terminal or a
// file. A text that cannot be written is a failure, not a silent success.
int PrintAsked(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "chvoxcfg: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace chvox;
  HoldClosedStandardDescriptors();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<std::string> text = AskedText(arguments, CHVOX_VERSION)) return PrintAsked(*text);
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
      result = RunProgram(state, files);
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
