// The terminal as the environment and terminfo describe it: what the session
// draws with and the strings it sends, at the window's size.
#include "console/terminal/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "console/terminal/session_capabilities.h"
#include "console/terminal/terminfo.h"
#include "text/printable.h"

namespace chvox {
namespace {

// The window's size, from the kernel, else from terminfo.
std::optional<TerminalCapabilities> Sized(TerminalCapabilities capabilities, const TerminfoEntry& entry, int outputFd,
                                          std::string& error) {
  if (const std::optional<WindowSize> size = WindowSizeOf(outputFd)) {
    capabilities.columns = size->columns;
    capabilities.rows = size->rows;
  } else if (entry.width > 0 && entry.height > 0) {
    capabilities.columns = entry.width;
    capabilities.rows = entry.height;
  } else {
    error = "cannot tell the size of this terminal";
    return std::nullopt;
  }
  return capabilities;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open(int inputFd, int outputFd, FileWatch* watch, std::string& error) {
  const Environment environment(environ);
  TerminfoEntry entry = ReadTerminfo(environment.Value("TERM"), outputFd);
  if (!entry.ansiCursorAddressing) {
    // Any name can have an entry in a terminfo directory of one's own.
    error = "this terminal (TERM=" + Printable(entry.name) + ") has no ANSI cursor addressing";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(inputFd, &saved) != 0) {
    error = SetUpError(errno);
    return nullptr;
  }
  const SessionCapabilities session = CapabilitiesOf(entry, environment);
  const std::optional<TerminalCapabilities> capabilities = Sized(session.drawing, entry, outputFd, error);
  std::array<UniqueFd<>, 2> wake;
  if (!capabilities || !OpenWakePipe(wake, error)) return nullptr;
  // The handlers are in place before the tty and the session are made, and
  // before anything of the terminal is changed.
  auto signals = std::make_unique<SignalHandlers>(wake[1].get(), CrashRestore{});
  auto tty = std::make_unique<Tty>(inputFd, outputFd, saved, std::move(wake), std::move(signals), watch);
  ScreenModes modes = ScreenModesOf(entry, session);
  auto ansi = std::make_unique<AnsiSession>(*tty, *capabilities, std::move(entry.keys), std::move(modes));
  tty->Attach(*ansi);
  // A break while the set-up waits for the output is the first call's to
  // report: the run ends through the program's own way out.
  if (const int failure = tty->TakeTerminal(); failure != 0) {
    error = SetUpError(failure);
    tty->Untaken();  // nothing of it was changed
    return nullptr;
  }
  return std::unique_ptr<Terminal>(new Terminal(std::move(tty), std::move(ansi)));
}

Terminal::Terminal(std::unique_ptr<Tty> tty, std::unique_ptr<AnsiSession> session)
    : tty_(std::move(tty)), session_(std::move(session)) {}

Terminal::~Terminal() { Close({}); }

}  // namespace chvox
