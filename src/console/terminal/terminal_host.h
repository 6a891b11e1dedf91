#pragma once
// The program's host on a POSIX terminal, for main: standard input and output
// taken as the program's screen and keyboard.
#include <memory>
#include <string>

#include "console/host.h"

namespace chvox {

// Sets the signals the program relies on, whatever it inherited, then takes
// the terminal. Null, with the reason in `error`, when standard input and
// output are not a terminal or the terminal cannot show the program.
std::unique_ptr<Host> OpenTerminalHost(std::string& error);

}  // namespace chvox
