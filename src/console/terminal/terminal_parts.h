#pragma once
// The parts of the real terminal that its two files share: the terminal's
// state, the output it writes to, and the waits. terminal.cpp holds the write
// path and the wait loop, terminal_job.cpp the job control (suspend, taking
// the terminal and giving it back).
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ansi/key_decoder.h"
#include "console/ansi/renderer.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminfo.h"
#include "posix/unique_fd.h"

namespace chvox {

struct SessionCapabilities;

namespace terminal_parts {

using Clock = std::chrono::steady_clock;

// Long enough for the rest of a key's sequence over a slow link, short enough
// that a lone Escape feels immediate.
inline constexpr auto kEscapeWait = std::chrono::milliseconds(75);
// How long the restore and the closing lines may wait for an output that does
// not move (stopped, or a reader that stopped reading) before they are dropped.
inline constexpr auto kRestoreWait = std::chrono::milliseconds(500);
// How long after a round of queries was sent giving the terminal back still
// waits for their answers, which would otherwise reach the shell as a
// command: long enough for a slow link (a terminal on this machine answers in
// well under a millisecond, one across the world in a few hundred); a run
// longer than this never waits at its end, and a terminal that answers
// nothing costs a short run this at most.
inline constexpr auto kAnswerWait = std::chrono::seconds(1);

// The progressive keyboard protocol's disambiguate flag, on the program's
// screen only (each screen has its own stack of flags): Escape, Alt and Ctrl
// with a key come as sequences of their own, so a lone Escape needs no wait.
inline constexpr std::string_view kKeyboardPush = "\x1b[>1u";
inline constexpr std::string_view kKeyboardPop = "\x1b[<u";

int MillisecondsLeft(Clock::time_point deadline);
// Writes what the output takes by `deadline`; false when some was left over.
bool WriteWithin(int fd, std::string_view bytes, Clock::time_point deadline);
std::optional<winsize> WindowSize(int fd);

// Where the frames go: a descriptor of the program's own on the terminal, in
// non-blocking mode, so that a break is seen while the output is blocked.
// Standard output's descriptor is shared with the shell, which must never find
// it non-blocking; only where no descriptor of its own can be opened is that
// one used, non-blocking while the program holds the terminal and put back
// whenever it lets go (exit, suspend, crash).
class Output {
 public:
  explicit Output(int shared)
      : own_(open(("/proc/self/fd/" + std::to_string(shared)).c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)),
        shared_(shared),
        sharedFlags_(own_.get() >= 0 ? -1 : fcntl(shared, F_GETFL)) {}
  ~Output() { Lend(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  int fd() const { return own_.get() >= 0 ? own_.get() : shared_; }
  // The shared descriptor whose flags must go back to Flags(); -1: none.
  int FlagsFd() const { return sharedFlags_ >= 0 ? shared_ : -1; }
  int Flags() const { return sharedFlags_; }
  void Reclaim() const {
    if (sharedFlags_ >= 0) fcntl(shared_, F_SETFL, sharedFlags_ | O_NONBLOCK);
  }
  void Lend() const {
    if (sharedFlags_ >= 0) fcntl(shared_, F_SETFL, sharedFlags_);
  }

 private:
  UniqueFd<> own_;
  int shared_;
  int sharedFlags_;
};

}  // namespace terminal_parts

struct Terminal::Impl {
  using Clock = terminal_parts::Clock;

  Impl(int in, int out, const termios& saved, const TerminalCapabilities& capabilities, std::vector<KeyString> keys)
      : inputFd(in),
        outputFd(out),
        output(out),
        savedMode(saved),
        columns(capabilities.columns),
        rows(capabilities.rows),
        renderer(capabilities),
        decoder(std::move(keys), capabilities.utf8) {}

  // Writes to the terminal; while the output waits, signals are acted on. A
  // repaint on the way (a resume, a resize) makes the rest of `bytes` moot.
  void Write(std::string_view bytes);
  void HandleSignals();
  void DrainWake() const;
  void ReadInput(bool busy);
  // `busy`: the program is in a pause, not reading keys.
  void Wait(std::optional<Clock::time_point> deadline, bool busy = false);
  // The next key or mouse event for the program, once the terminal took its own keys.
  bool NextKey();
  bool TakeOwnKey(const Input& input);
  // Ctrl-Break, a signal that acts as it, or the terminal gone: nothing more
  // is done from here on (every step checks), and every call reports it.
  void SeeBreak() { broken = true; }
  // What a call of the device reports: the break, once the type-ahead is
  // dropped, or done.
  Outcome Reported();
  // Stops as a job by `signal`, then takes the terminal back.
  void Suspend(int signal);
  // Raw mode and the program's screen, after a stop until the program is in
  // the foreground; then a full repaint. 0, or why the terminal cannot be had.
  // `leaveScreenFirst`: the program's screen may still be on.
  int TakeTerminal(bool leaveScreenFirst = false);
  // The terminal as it was at start, if the program still owns it, once the
  // answers to the queries are in (AwaitAnswers). The restore waits for an
  // output that does not move until the deadline returned, which what the
  // caller writes after it shares.
  Clock::time_point GiveBack();
  void Repaint();
  // The steps of Open: the pipe the signal handlers wake the wait through,
  // what enters and leaves the program's screen, and the first take of the
  // terminal (0, or why it cannot be had).
  bool OpenWakePipe(std::string& error);
  void SetScreenStrings(const TerminfoEntry& entry, const SessionCapabilities& session);
  // What puts the terminal back as it was: the flag pushed is popped before
  // the program's screen is left.
  std::string Restore() const {
    return restoreModes + (keyboardPushed ? std::string(terminal_parts::kKeyboardPop) : "") + exitScreen;
  }
  // The restore, to be written now.
  std::string TakeRestore();
  // What the terminal answered: the fence ends the round of queries; true for
  // a yes to the keyboard query.
  bool TakeAnswers();
  // A yes pushes the flag, once a take of the terminal.
  void ActOnAnswers();
  // Answers still on their way would reach the shell as typed text once the
  // terminal is given back: a wait for the fence, the last of them, until
  // kAnswerWait after the queries were sent at most; then what input is left
  // is discarded.
  void AwaitAnswers();
  bool Foreground() const { return tcgetpgrp(inputFd) == getpgrp(); }
  void UpdateCrashRestore();

  int inputFd;
  int outputFd;
  terminal_parts::Output output;
  termios savedMode;
  std::string setup;
  std::string restoreModes;
  std::string exitScreen;
  bool keyboardPushed = false;
  bool queriesOutstanding = false;
  // When the last round of queries was written; long past when its write
  // was cut short.
  Clock::time_point queriesSent{};
  int columns;
  int rows;
  Renderer renderer;
  KeyDecoder decoder;
  std::array<UniqueFd<>, 2> wake;
  // After the wake pipe: the handlers go before the pipe they write to.
  std::optional<SignalHandlers> signals;
  Clock::time_point escapeDeadline{};
  std::optional<Input> next;
  Cells lastCells{};
  uint8_t lastColumn = 1;
  uint8_t lastRow = 1;
  bool presented = false;
  uint64_t repaints = 0;
  bool broken = false;
  bool closed = false;
};

}  // namespace chvox
