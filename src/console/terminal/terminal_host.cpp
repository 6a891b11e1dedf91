/*
 * Readies the signals, turns away redirected input or output, and leaves the remaining set-up and
 * its error texts to Terminal::Open.
 */
#include "console/terminal/terminal_host.h"

#include <unistd.h>

#include "console/terminal/signals.h"
#include "console/terminal/terminal.h"

namespace chvox {

std::unique_ptr<Host> OpenTerminalHost(FileWatch* watch, std::string& error) {
  ResetInheritedSignals();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  return Terminal::Open(STDIN_FILENO, STDOUT_FILENO, watch, error);
}

}  // namespace chvox
