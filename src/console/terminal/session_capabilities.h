#pragma once
// What the program makes of the terminal it runs on, from the terminal's
// terminfo entry and the environment alone: how the renderer draws (colour
// form, character set, cursor shape), whether Alt with a key is asked to come
// as ESC and the key, and the cursor shape to put back. Pure: the caller
// reads terminfo and hands the environment in.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/ansi/ansi_session.h"
#include "console/ansi/terminal_capabilities.h"
#include "console/terminal/terminfo.h"

namespace chvox {

// The environment as NAME=value entries, in the order `environ` holds them.
class Environment {
 public:
  Environment(std::initializer_list<std::string_view> entries) : entries_(entries) {}
  // A list ended by a null, as `environ`.
  explicit Environment(const char* const* entries);

  // The first value given to `name`; empty where it is not set, as the
  // program takes an empty variable for one that is not set.
  std::string_view Value(std::string_view name) const;

 private:
  std::vector<std::string_view> entries_;
};

struct SessionCapabilities {
  // The window's size is left at its default: the caller measures the window.
  TerminalCapabilities drawing;
  // xterm itself: its metaSendsEscape is saved and switched on, and put back.
  bool altAsEscape = false;
  // The terminal's own cursor shape, sent with every restore; empty where the
  // shape is never set.
  std::string ownCursor;
  // The terminal reports the mouse in xterm's SGR form: presses asked for
  // (modes 1000 and 1006) while the program holds the terminal.
  bool mouse = false;
};

SessionCapabilities CapabilitiesOf(const TerminfoEntry& entry, const Environment& environment);

// The terminal's own strings for the session's screen: autowrap off on the
// program's screen, so that writing the last cell never scrolls it, and the
// line-drawing set reachable; the modes back with the terminal's own cursor.
ScreenModes ScreenModesOf(const TerminfoEntry& entry, const SessionCapabilities& session);

}  // namespace chvox
