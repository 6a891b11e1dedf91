#include "console/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/program_exit.h"
#include "console/renderer.h"
#include "console/terminal/terminfo.h"

namespace chvox {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the rest of a key's sequence over a slow link, short enough
// that a lone Escape feels immediate.
constexpr auto kEscapeWait = std::chrono::milliseconds(75);

constexpr std::array kBreakSignals{SIGINT, SIGTERM, SIGHUP};
constexpr std::array kCrashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

// What the signal handlers need, set before they are installed. The handlers
// only read it, apart from the two flags.
struct SignalState {
  int inputFd = -1;
  int outputFd = -1;
  termios saved{};
  std::array<char, 512> restore{};
  size_t restoreLength = 0;
  int wakeFd = -1;
  volatile sig_atomic_t breakRequested = 0;
  volatile sig_atomic_t resized = 0;
};
SignalState signalState;

void Wake() {
  const int savedErrno = errno;
  const char byte = 0;
  if (write(signalState.wakeFd, &byte, 1) < 0) {
  }  // a full pipe is awake already
  errno = savedErrno;
}

void OnBreak(int) {
  signalState.breakRequested = 1;
  Wake();
}

void OnResize(int) {
  signalState.resized = 1;
  Wake();
}

// Only async-signal-safe calls: the terminal back to normal, then the crash
// goes on as if nothing had caught it.
void OnCrash(int signal) {
  if (write(signalState.outputFd, signalState.restore.data(), signalState.restoreLength) < 0) {
  }
  tcsetattr(signalState.inputFd, TCSANOW, &signalState.saved);
  raise(signal);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, -1);
        continue;
      }
      return;  // the terminal is gone; the next read ends the program
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Whether the locale the environment names for character types (LC_ALL, then
// LC_CTYPE, then LANG, as setlocale looks) is UTF-8. Only its character set
// matters here, and that is in its name. Loading the locale instead costs
// more memory than the rest of the start-up, and falls back to ASCII where
// the locale is not installed (a UTF-8 LANG that ssh forwarded, say) though
// the terminal speaks UTF-8.
bool LocaleIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    const size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string codeset;
    for (char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1)) {
      if (c != '-') codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return codeset == "utf8";
  }
  return false;
}

std::optional<winsize> WindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return size;
}

}  // namespace

struct Terminal::Impl {
  Impl(int in, int out, const termios& saved, const TerminalCapabilities& capabilities, std::vector<KeyString> keys)
      : inputFd(in),
        outputFd(out),
        savedMode(saved),
        renderer(capabilities),
        decoder(std::move(keys), capabilities.utf8) {}

  void HandleSignals();
  void ReadInput(bool busy);
  // `busy`: the program is in a pause, not reading keys.
  void Wait(std::optional<Clock::time_point> deadline, bool busy = false);
  [[noreturn]] void Break();

  int inputFd;
  int outputFd;
  termios savedMode;
  std::string restore;
  Renderer renderer;
  KeyDecoder decoder;
  std::array<int, 2> wake{-1, -1};
  std::array<struct sigaction, kBreakSignals.size() + 1 + kCrashSignals.size()> oldActions{};
  Clock::time_point escapeDeadline{};
  Cells lastCells{};
  uint8_t lastColumn = 1;
  uint8_t lastRow = 1;
  bool presented = false;
};

void Terminal::Impl::Break() {
  decoder.Clear();
  tcflush(inputFd, TCIFLUSH);
  CtrlBreak();
}

void Terminal::Impl::HandleSignals() {
  std::array<char, 64> drain;
  while (read(wake[0], drain.data(), drain.size()) > 0) {
  }
  if (signalState.resized) {
    signalState.resized = 0;
    if (const std::optional<winsize> size = WindowSize(outputFd)) renderer.Resize(size->ws_col, size->ws_row);
    if (presented) WriteAll(outputFd, renderer.Render(Frame{lastCells, lastColumn, lastRow}));
  }
  if (signalState.breakRequested) Break();
}

void Terminal::Impl::ReadInput(bool busy) {
  std::array<char, 4096> bytes;
  const ssize_t count = read(inputFd, bytes.data(), bytes.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The terminal hung up: as good as SIGHUP.
  if (count <= 0) Break();
  decoder.Feed(std::string_view(bytes.data(), static_cast<size_t>(count)));
  if (busy) decoder.DropOverflow();
  escapeDeadline = Clock::now() + kEscapeWait;
}

// Waits for input, a signal or `deadline`, whichever comes first; what was
// typed lands in the decoder.
void Terminal::Impl::Wait(std::optional<Clock::time_point> deadline, bool busy) {
  std::optional<Clock::time_point> until = deadline;
  if (decoder.Incomplete()) until = until ? std::min(*until, escapeDeadline) : escapeDeadline;
  int timeout = -1;
  if (until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
    timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
  }
  std::array<pollfd, 2> fds{pollfd{inputFd, POLLIN, 0}, pollfd{wake[0], POLLIN, 0}};
  const int ready = poll(fds.data(), fds.size(), timeout);
  if (ready > 0 && fds[0].revents != 0) ReadInput(busy);
  if (decoder.Incomplete() && Clock::now() >= escapeDeadline) decoder.TimedOut();
  HandleSignals();
}

std::unique_ptr<Terminal> Terminal::Open(int inputFd, int outputFd, std::string& error) {
  TerminfoEntry entry = ReadTerminfo(outputFd);
  if (!entry.cursorAddressing) {
    error = "this terminal (TERM=" + entry.name + ") cannot move its cursor";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(inputFd, &saved) != 0) {
    error = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return nullptr;
  }
  TerminalCapabilities capabilities;
  if (const std::optional<winsize> size = WindowSize(outputFd)) {
    capabilities.columns = size->ws_col;
    capabilities.rows = size->ws_row;
  } else if (entry.width > 0 && entry.height > 0) {
    capabilities.columns = entry.width;
    capabilities.rows = entry.height;
  } else {
    error = "cannot tell the size of this terminal";
    return nullptr;
  }
  capabilities.utf8 = LocaleIsUtf8();
  capabilities.colours = entry.colours;
  capabilities.backColourErase = entry.backColourErase;
  capabilities.lastCellScrolls = entry.autoMargin && !entry.deferredWrap && entry.exitAutoMargin.empty();
  capabilities.acsc = entry.acsc;
  capabilities.enterLineDrawing = entry.enterLineDrawing;
  capabilities.exitLineDrawing = entry.exitLineDrawing;
  capabilities.hideCursor = entry.hideCursor;
  capabilities.showCursor = entry.showCursor;

  auto impl = std::make_unique<Impl>(inputFd, outputFd, saved, capabilities, std::move(entry.keys));
  if (pipe2(impl->wake.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return nullptr;
  }
  impl->restore = "\x1b[0m" + entry.exitLineDrawing + entry.enterAutoMargin + entry.showCursor + entry.exitScreen;

  signalState.inputFd = inputFd;
  signalState.outputFd = outputFd;
  signalState.saved = saved;
  signalState.restoreLength = std::min(impl->restore.size(), signalState.restore.size());
  std::copy_n(impl->restore.begin(), signalState.restoreLength, signalState.restore.begin());
  signalState.wakeFd = impl->wake[1];
  signalState.breakRequested = 0;
  signalState.resized = 0;

  size_t slot = 0;
  const auto install = [&](int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, &impl->oldActions[slot++]);
  };
  for (int signal : kBreakSignals) install(signal, OnBreak, SA_RESTART);
  install(SIGWINCH, OnResize, SA_RESTART);
  for (int signal : kCrashSignals) install(signal, OnCrash, SA_RESETHAND);

  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(inputFd, TCSANOW, &raw);
  // Autowrap off, so that writing the last cell never scrolls the screen.
  WriteAll(outputFd, entry.enterScreen + entry.exitAutoMargin + entry.enableLineDrawing + entry.exitLineDrawing);
  return std::unique_ptr<Terminal>(new Terminal(std::move(impl)));
}

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Terminal::~Terminal() {
  WriteAll(impl_->outputFd, impl_->restore);
  tcsetattr(impl_->inputFd, TCSADRAIN, &impl_->savedMode);
  // The run is over: a Ctrl-Break signal from now on would only kill the
  // process between the restore and its closing lines. Blocked, it is
  // discarded at exit.
  sigset_t breakSignals;
  sigemptyset(&breakSignals);
  for (int signal : kBreakSignals) sigaddset(&breakSignals, signal);
  sigprocmask(SIG_BLOCK, &breakSignals, nullptr);
  size_t slot = 0;
  for (int signal : kBreakSignals) sigaction(signal, &impl_->oldActions[slot++], nullptr);
  sigaction(SIGWINCH, &impl_->oldActions[slot++], nullptr);
  for (int signal : kCrashSignals) sigaction(signal, &impl_->oldActions[slot++], nullptr);
  signalState.wakeFd = -1;
  close(impl_->wake[0]);
  close(impl_->wake[1]);
}

bool Terminal::KeyPending() {
  impl_->HandleSignals();
  if (!impl_->decoder.HasKey()) impl_->Wait(Clock::now());
  return impl_->decoder.HasKey();
}

Key Terminal::ReadKey() {
  for (;;) {
    if (const std::optional<Key> key = impl_->decoder.Take()) return *key;
    impl_->Wait(std::nullopt);
  }
}

void Terminal::Present(const Frame& frame) {
  impl_->lastCells = frame.cells;
  impl_->lastColumn = frame.column;
  impl_->lastRow = frame.row;
  impl_->presented = true;
  WriteAll(impl_->outputFd, impl_->renderer.Render(frame));
}

void Terminal::ToneOn(uint16_t) { Bell(); }

void Terminal::ToneOff() {}

void Terminal::Pause(uint16_t milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (Clock::now() < deadline) impl_->Wait(deadline, true);
}

void Terminal::Bell() { WriteAll(impl_->outputFd, "\a"); }

Date Terminal::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
              static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_wday)};
}

std::string Terminal::Epilogue(const Console& console) const {
  return impl_->renderer.Epilogue(console.CurrentFrame());
}

}  // namespace chvox
