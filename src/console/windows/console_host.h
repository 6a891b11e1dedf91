#pragma once
// The program's host on a Windows console, over the console's cell API: a
// screen buffer of the program's own, 80 x 25, made active while it runs;
// the cells written where they changed, keys read as key events, Ctrl-Break
// and the ends of a session through the control handler. The user's buffer
// is made active again, with the closing lines written at its cursor,
// however the run ends.
#include <memory>
#include <string>

#include "console/host.h"

namespace chvox::windows {

// Null, with the reason in `error`, when standard input and output are not
// a console or the console cannot be set up for the program.
std::unique_ptr<Host> OpenConsoleHost(std::string& error);

}  // namespace chvox::windows
