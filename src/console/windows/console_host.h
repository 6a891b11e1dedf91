#pragma once
// The program's host on a Windows console, over the console's cell API: a
// screen buffer of the program's own, 80 x 25, made active while it runs;
// the cells written where they changed, keys read as key events, Ctrl-Break
// and the ends of a session through the control handler. The user's buffer
// is made active again, with the closing lines written at its cursor,
// however the run ends. The mouse's presses and wheel are read with the keys,
// quick-edit off while the program runs; the user's input mode comes back
// with the buffer.
#include <memory>
#include <string>

#include "console/file_watch.h"
#include "console/host.h"

namespace chvox::windows {

// Null, with the reason in `error`, when standard input and output are not
// a console or the console cannot be set up for the program. The host's
// waits for input also end on news from `watch` (null: none), which must
// outlive it.
std::unique_ptr<Host> OpenConsoleHost(FileWatch* watch, std::string& error);

}  // namespace chvox::windows
