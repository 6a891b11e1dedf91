#include "console/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "console/ansi/key_decoder.h"
#include "console/ansi/renderer.h"
#include "console/keys.h"
#include "console/terminal/session_capabilities.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal_parts.h"
#include "console/terminal/terminfo.h"
#include "text/printable.h"

namespace chvox {

using namespace terminal_parts;

namespace {

constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
// Whether the terminal speaks the progressive keyboard protocol: its flags,
// fenced by the primary device attributes, which every terminal answers. The
// answers come with the keys; only giving the terminal back before they came
// waits for them (AwaitAnswers).
constexpr std::string_view kKeyboardQueries = "\x1b[?u\x1b[c";
// xterm's metaSendsEscape: Alt with a key as ESC and the key, saved first and
// put back after, instead of the key with its eighth bit set (Alt-D as an ä).
constexpr std::string_view kAltAsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kAltAsEscapeBack = "\x1b[?1036r";

// Keys the terminal acts on itself, as full-screen programs do; the program never sees them.
enum class OwnKey : uint8_t { kBreak, kSuspend, kRepaint };
struct OwnKeyEntry {
  uint8_t code;
  OwnKey action;
};
constexpr std::array kOwnKeys{
    OwnKeyEntry{key_code::kCtrlBackslash, OwnKey::kBreak},  // the terminal's quit key: Ctrl-Break
    OwnKeyEntry{key_code::kCtrlZ, OwnKey::kSuspend},
    OwnKeyEntry{key_code::kCtrlL, OwnKey::kRepaint},
};

}  // namespace

int terminal_parts::MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

bool terminal_parts::WriteWithin(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, left);
  }
  return true;
}

std::optional<winsize> terminal_parts::WindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return size;
}

void Terminal::Impl::Write(std::string_view bytes) {
  const uint64_t generation = repaints;
  while (!bytes.empty() && !broken) {
    const ssize_t written = write(output.fd(), bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    const bool interrupted = written < 0 && errno == EINTR;
    if (written < 0 && !interrupted && errno != EAGAIN) return;  // gone; the next read ends the program
    if (!interrupted) {
      std::array<pollfd, 2> fds{pollfd{output.fd(), POLLOUT, 0}, pollfd{wake[0].get(), POLLIN, 0}};
      poll(fds.data(), fds.size(), -1);
    }
    HandleSignals();
    if (repaints != generation) return;
  }
}

void Terminal::Impl::DrainWake() const {
  std::array<char, 64> drain;
  while (read(wake[0].get(), drain.data(), drain.size()) > 0) {
  }
}

Outcome Terminal::Impl::Reported() {
  if (!broken) return Outcome::kDone;
  decoder.Clear();
  next.reset();
  // A break discards the type-ahead. With answers still on their way, giving
  // the terminal back reads them out first and discards the rest then: the
  // fence discarded here would be waited for in vain.
  if (!queriesOutstanding) tcflush(inputFd, TCIFLUSH);
  return Outcome::kBreak;
}

void Terminal::Impl::HandleSignals() {
  if (broken) return;
  DrainWake();
  const PendingSignals pending = signals->Take();
  if (pending.breakRequested) {
    SeeBreak();
  } else if (pending.suspendBy != 0) {
    Suspend(pending.suspendBy);
  } else if (pending.continued) {
    // Stopped by SIGSTOP, which cannot be caught: the shell may have drawn
    // and changed the modes meanwhile, and the program's screen is still on.
    if (TakeTerminal(true) != 0) SeeBreak();
  } else if (pending.resized) {
    Repaint();
  }
}

// From scratch, at the window's size now: the renderer forgets what it
// believes the terminal shows.
void Terminal::Impl::Repaint() {
  ++repaints;
  if (const std::optional<winsize> size = WindowSize(outputFd)) {
    columns = size->ws_col;
    rows = size->ws_row;
  }
  renderer.Resize(columns, rows);
  if (presented) Write(renderer.Render(Frame{lastCells, lastColumn, lastRow}));
}

// Once written, nothing is pushed any more: the next take asks again.
std::string Terminal::Impl::TakeRestore() {
  std::string bytes = Restore();
  keyboardPushed = false;
  UpdateCrashRestore();
  return bytes;
}

bool Terminal::Impl::TakeAnswers() {
  const KeyDecoder::Answers answers = decoder.TakeAnswers();
  if (answers.deviceAttributes) queriesOutstanding = false;
  return answers.keyboardFlags;
}

void Terminal::Impl::ActOnAnswers() {
  if (!TakeAnswers() || keyboardPushed || broken) return;
  // The pop goes into every restore first, a crash's included.
  keyboardPushed = true;
  UpdateCrashRestore();
  Write(kKeyboardPush);
}

void Terminal::Impl::AwaitAnswers() {
  TakeAnswers();
  if (!queriesOutstanding) return;
  const Clock::time_point deadline = queriesSent + kAnswerWait;
  while (queriesOutstanding) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) break;
    pollfd in{inputFd, POLLIN, 0};
    const int ready = poll(&in, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    std::array<char, 4096> bytes;
    const ssize_t count = read(inputFd, bytes.data(), bytes.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;  // hung up
    decoder.Feed(std::string_view(bytes.data(), static_cast<size_t>(count)));
    decoder.DropOverflow();
    TakeAnswers();
  }
  // The rest of a round cut short by the wait, and whatever else came, would
  // reach the shell as a command.
  tcflush(inputFd, TCIFLUSH);
}

void Terminal::Impl::UpdateCrashRestore() {
  const std::string restore = Restore();
  signals->SetRestore(CrashRestore{.outputFd = output.fd(),
                                   .modesFd = inputFd,
                                   .modes = savedMode,
                                   .bytes = restore,
                                   .flagsFd = output.FlagsFd(),
                                   .flags = output.Flags()});
}

void Terminal::Impl::ReadInput(bool busy) {
  std::array<char, 4096> bytes;
  const ssize_t count = read(inputFd, bytes.data(), bytes.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The terminal hung up: as good as SIGHUP.
  if (count <= 0) return SeeBreak();
  decoder.Feed(std::string_view(bytes.data(), static_cast<size_t>(count)));
  if (busy) decoder.DropOverflow();
  escapeDeadline = Clock::now() + kEscapeWait;
  ActOnAnswers();
}

// Waits for input, a signal or `deadline`, whichever comes first; what was
// typed lands in the decoder.
void Terminal::Impl::Wait(std::optional<Clock::time_point> deadline, bool busy) {
  if (broken) return;
  std::optional<Clock::time_point> until = deadline;
  if (decoder.Incomplete()) until = until ? std::min(*until, escapeDeadline) : escapeDeadline;
  const int timeout = until ? MillisecondsLeft(*until) : -1;
  std::array<pollfd, 2> fds{pollfd{inputFd, POLLIN, 0}, pollfd{wake[0].get(), POLLIN, 0}};
  const int ready = poll(fds.data(), fds.size(), timeout);
  if (ready > 0 && fds[0].revents != 0) ReadInput(busy);
  if (broken) return;
  if (decoder.Incomplete() && Clock::now() >= escapeDeadline) decoder.TimedOut();
  HandleSignals();
}

bool Terminal::Impl::NextKey() {
  while (!next && !broken) {
    const std::optional<Input> input = decoder.Take();
    // Taking a key decodes what waited behind it, answers too.
    ActOnAnswers();
    if (!input || broken) return false;
    if (!TakeOwnKey(*input)) next = input;
  }
  return next.has_value();
}

// Typed keys only: a pasted byte is text, never a command. Behind the
// small-window notice the program's screen cannot be seen, so only the
// terminal's own keys act there, and no click.
bool Terminal::Impl::TakeOwnKey(const Input& input) {
  const auto* own = std::find_if(kOwnKeys.begin(), kOwnKeys.end(),
                                 [&](const OwnKeyEntry& entry) { return input == Input{Key{entry.code}}; });
  if (own == kOwnKeys.end()) return renderer.TooSmall();
  switch (own->action) {
    case OwnKey::kBreak:
      SeeBreak();
      break;
    case OwnKey::kSuspend:
      Suspend(SIGTSTP);
      break;
    case OwnKey::kRepaint:
      Repaint();
      break;
  }
  return true;
}

namespace {

std::string SetUpError(int error) { return std::string("cannot set up the terminal: ") + std::strerror(error); }

// The window's size, from the kernel, else from terminfo.
std::optional<TerminalCapabilities> Sized(TerminalCapabilities capabilities, const TerminfoEntry& entry, int outputFd,
                                          std::string& error) {
  if (const std::optional<winsize> size = WindowSize(outputFd)) {
    capabilities.columns = size->ws_col;
    capabilities.rows = size->ws_row;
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

bool Terminal::Impl::OpenWakePipe(std::string& error) {
  std::array<int, 2> ends{-1, -1};
  if (pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    error = SetUpError(errno);
    return false;
  }
  wake[0].Reset(ends[0]);
  wake[1].Reset(ends[1]);
  return true;
}

void Terminal::Impl::SetScreenStrings(const TerminfoEntry& entry, const SessionCapabilities& session) {
  // Autowrap off, so that writing the last cell never scrolls the screen.
  // The keyboard query last, on the program's screen, whose flags it asks
  // for. The cursor takes the DOS console's shape with the cursor shown after
  // each full frame (CapabilitiesOf), and its own again with every restore.
  setup = entry.enterScreen + entry.exitAutoMargin + entry.enableLineDrawing + entry.exitLineDrawing +
          std::string(kBracketedPasteOn) + std::string(session.altAsEscape ? kAltAsEscapeOn : "") +
          std::string(kKeyboardQueries);
  restoreModes = "\x1b[0m" + entry.exitLineDrawing + entry.enterAutoMargin + entry.showCursor + session.ownCursor +
                 std::string(kBracketedPasteOff) + std::string(session.altAsEscape ? kAltAsEscapeBack : "");
  exitScreen = entry.exitScreen;
}

std::unique_ptr<Terminal> Terminal::Open(int inputFd, int outputFd, std::string& error) {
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
  if (!capabilities) return nullptr;

  auto impl = std::make_unique<Impl>(inputFd, outputFd, saved, *capabilities, std::move(entry.keys));
  if (!impl->OpenWakePipe(error)) return nullptr;
  impl->SetScreenStrings(entry, session);
  impl->signals.emplace(impl->wake[1].get(), CrashRestore{});
  impl->UpdateCrashRestore();
  // A break while the set-up waits for the output is the first call's to
  // report: the run ends through the program's own way out.
  if (const int failure = impl->TakeTerminal(); failure != 0) {
    error = SetUpError(failure);
    impl->closed = true;  // nothing of it was changed
    return nullptr;
  }
  return std::unique_ptr<Terminal>(new Terminal(std::move(impl)));
}

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Terminal::~Terminal() { Close({}); }

void Terminal::Close(std::string_view closingLines) {
  Impl& impl = *impl_;
  if (impl.closed) return;
  impl.closed = true;
  const Clock::time_point deadline = impl.GiveBack();
  // The run is over: a Ctrl-Break signal from now on would only kill the
  // process between the restore and its closing lines.
  impl.signals->HoldBreaks();
  impl.output.Reclaim();
  WriteWithin(impl.output.fd(), closingLines, deadline);
  impl.output.Lend();
  impl.signals.reset();
}

Waiting Terminal::KeyPending() {
  Impl& impl = *impl_;
  impl.HandleSignals();
  if (!impl.NextKey()) {
    impl.Wait(Clock::now());
    impl.NextKey();
  }
  if (impl.Reported() == Outcome::kBreak) return Waiting::kBreak;
  return impl.next ? Waiting::kKey : Waiting::kNothing;
}

KeyRead Terminal::ReadKey() {
  Impl& impl = *impl_;
  while (!impl.NextKey()) {
    if (impl.broken) return KeyRead{impl.Reported()};
    impl.Wait(std::nullopt);
  }
  const Input input = *impl.next;
  impl.next.reset();
  return KeyRead{Outcome::kDone, input};
}

Outcome Terminal::Present(const Frame& frame) {
  Impl& impl = *impl_;
  if (!impl.broken) {
    impl.lastCells = frame.cells;
    impl.lastColumn = frame.column;
    impl.lastRow = frame.row;
    impl.presented = true;
    impl.Write(impl.renderer.Render(frame));
  }
  return impl.Reported();
}

Outcome Terminal::ToneOn(uint16_t) { return Bell(); }

Outcome Terminal::ToneOff() { return impl_->Reported(); }

Outcome Terminal::Pause(uint16_t milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!impl_->broken && Clock::now() < deadline) impl_->Wait(deadline, true);
  return impl_->Reported();
}

Outcome Terminal::Bell() {
  impl_->Write("\a");
  return impl_->Reported();
}

Date Terminal::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
              static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_wday)};
}

std::string Terminal::Epilogue(const Frame& frame) const { return impl_->renderer.Epilogue(frame); }

}  // namespace chvox
