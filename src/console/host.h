#pragma once
// Where the console program runs. A host takes the screen as it opens (each
// host its own way: the POSIX terminal in console/terminal/, the tests'
// scripted device), shows the program through its device, and gives the
// screen back at the end with the closing lines on it.
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/device.h"
#include "console/program_exit.h"

namespace chvox {

class Host {
 public:
  virtual ~Host() = default;
  // What the program draws on and reads keys from while the host holds the screen.
  virtual Device& device() = 0;
  // The frame's rows above its cursor as text for the screen given back
  // (the farewell), in the host's own form of coloured text.
  virtual std::string Epilogue(const Frame& frame) const = 0;
  // Gives the screen back as the host found it, then writes `closingLines`
  // there, in a bounded time whatever holds the output up.
  virtual void Close(std::string_view closingLines) = 0;
};

// The program's life on `host`. `run` draws on `console`, which shows
// through the host's device, and returns how the run ended; a ProgramExit
// thrown on the way (Ctrl-Break, a fatal error) ends it with its own. A run
// that came to its end leaves the rows above the console's cursor behind
// (the farewell), then its own standard output. The screen is given back
// with these closing lines when this returns; what is left is standard error
// and the status.
ProgramExit RunOnHost(Host& host, const Console& console, const std::function<ProgramExit()>& run);

}  // namespace chvox
