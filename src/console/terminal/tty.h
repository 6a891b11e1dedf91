#pragma once
// The POSIX terminal under the ANSI session: raw mode and the modes put back,
// the descriptors the bytes go through, the signals acted on, and the program
// as a shell's job. tty.cpp holds the channel's reads and writes and the
// closing, tty_events.cpp what each signal recorded makes the tty do, and
// tty_job.cpp the job control: a stop, taking the terminal and giving it back.
#include <termios.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/ansi/ansi_session.h"
#include "console/ansi/byte_channel.h"
#include "console/file_watch.h"
#include "console/terminal/signals.h"
#include "console/terminal/tty_output.h"
#include "posix/unique_fd.h"

namespace chvox {

// "cannot set up the terminal: " and the system's reason for `error`.
std::string SetUpError(int error);
// The window's size by the kernel; none where it cannot be told.
std::optional<WindowSize> WindowSizeOf(int fd);
// The pipe the signal handlers wake the waits through, both ends
// non-blocking; false, with the reason in `error`, where it cannot be made.
bool OpenWakePipe(std::array<UniqueFd<>, 2>& wake, std::string& error);

class Tty final : public ByteChannel {
 public:
  using Clock = SessionClock;

  // How long the restore and the closing lines may wait for an output that
  // does not move (stopped, or a reader that stopped reading) before they are
  // dropped.
  static constexpr auto kRestoreWait = std::chrono::milliseconds(500);

  // The terminal on `inputFd` and `outputFd`, with its modes as they were at
  // start, and the handlers, installed already, that wake its waits through
  // `wake`. A wait for input also ends on news from `watch` (null: none), a
  // change of the file the program edits, which it passes to the session.
  Tty(int inputFd, int outputFd, const termios& saved, std::array<UniqueFd<>, 2> wake,
      std::unique_ptr<SignalHandlers> signals, FileWatch* watch = nullptr);
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  // The session the events are acted on through, and whose restore a crash
  // writes from here on.
  void Attach(AnsiSession& session);
  // Raw mode and the session's screen, after a stop until the program is in
  // the foreground; then a full redraw. 0, or why the terminal cannot be had.
  // `leaveScreenFirst`: the program's screen may still be on.
  int TakeTerminal(bool leaveScreenFirst = false);
  // Restores the terminal, then writes `closingLines` on the normal screen,
  // in a bounded time however blocked the output is. Once only.
  void Close(std::string_view closingLines);
  // The terminal was never taken: nothing to put back.
  void Untaken() { closed_ = true; }

  ChannelRead Read(std::span<char> buffer, std::optional<Clock::time_point> deadline, bool events) override;
  ChannelWrite Write(std::string_view bytes) override;
  Outcome ActOnEvents() override;
  std::optional<WindowSize> Size() override;
  void DiscardInput() override;
  void SetRestore(std::string_view bytes) override;
  Outcome Suspend() override;
  Date Today() override;

 private:
  void DrainWake() const;
  bool Foreground() const;
  // Stops as a job by `signal`, then takes the terminal back.
  Outcome SuspendBy(int signal);
  // The terminal as it was at start, if the program still owns it, once the
  // session's answers are in. The restore waits for an output that does not
  // move until the deadline returned, which what the caller writes after it
  // shares.
  Clock::time_point GiveBack();
  void UpdateCrashRestore();

  int inputFd_;
  int outputFd_;
  Output output_;
  termios savedMode_;
  std::array<UniqueFd<>, 2> wake_;
  // After the wake pipe: the handlers go before the pipe they write to.
  std::unique_ptr<SignalHandlers> signals_;
  AnsiSession* session_ = nullptr;
  FileWatch* watch_;
  // The watch's descriptor turned readable in a wait: its news is taken
  // with the other events.
  bool watchReady_ = false;
  std::string restore_;
  bool closed_ = false;
};

}  // namespace chvox
