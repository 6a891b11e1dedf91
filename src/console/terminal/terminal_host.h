#pragma once
// The program's host on a POSIX terminal, for main: standard input and output
// taken as the program's screen and keyboard.
#include <memory>
#include <string>

#include "console/file_watch.h"
#include "console/host.h"

namespace chvox {

// Sets the signals the program relies on, whatever it inherited, then takes
// the terminal. Null, with the reason in `error`, when standard input and
// output are not a terminal or the terminal cannot show the program. The
// host's waits for input also end on news from `watch` (null: none), which
// must outlive it.
std::unique_ptr<Host> OpenTerminalHost(FileWatch* watch, std::string& error);

}  // namespace chvox
