/*
 * Carries bytes between the session and the terminal's descriptors, and keeps the signal handlers
 * supplied with what a crash must put back. A wait can watch keyboard, wake pipe and file watch at
 * once, but Read takes bytes from the keyboard alone and leaves the rest for the event handling.
 * Attach comes before any use of the session. Close destroys the handlers, so SetRestore must not
 * be called after it.
 */
#include "console/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace chvox {

std::string SetUpError(int error) { return std::string("cannot set up the terminal: ") + std::strerror(error); }

std::optional<WindowSize> WindowSizeOf(int fd) {
  winsize size{};
  // A terminal never told its size can report zeros; they count as unknown, so Terminal::Open
  // falls back to terminfo's size.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return WindowSize{size.ws_col, size.ws_row};
}

bool OpenWakePipe(std::array<UniqueFd<>, 2>& wake, std::string& error) {
  std::array<int, 2> ends{-1, -1};
  // Non-blocking, so a full pipe cannot hang a signal handler, nor an empty one DrainWake.
  if (pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    error = SetUpError(errno);
    return false;
  }
  wake[0].Reset(ends[0]);
  wake[1].Reset(ends[1]);
  return true;
}

Tty::Tty(int inputFd, int outputFd, const termios& saved, std::array<UniqueFd<>, 2> wake,
         std::unique_ptr<SignalHandlers> signals, FileWatch* watch)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      output_(outputFd),
      savedMode_(saved),
      wake_(std::move(wake)),
      signals_(std::move(signals)),
      watch_(watch) {}

void Tty::Attach(AnsiSession& session) {
  session_ = &session;
  SetRestore(session.Restore());
}

void Tty::Close(std::string_view closingLines) {
  if (closed_) return;
  closed_ = true;
  // One deadline covers both writes: a restore that takes 200 of the 500 ms leaves 300 for the
  // closing lines.
  const Clock::time_point deadline = GiveBack();
  // The run is over: a Ctrl-Break signal from now on would only kill the
  // process between the restore and its closing lines.
  signals_->HoldBreaks();
  output_.Reclaim();
  WriteWithin(output_.fd(), closingLines, deadline);
  output_.Lend();
  signals_.reset();
}

ChannelRead Tty::Read(std::span<char> buffer, std::optional<Clock::time_point> deadline, bool events) {
  const int timeout = deadline ? MillisecondsLeft(*deadline) : -1;
  // The watch is one of the events: only a wait that takes them includes it.
  const int watched = watch_ != nullptr ? static_cast<int>(watch_->Handle()) : -1;
  // Without a watch the third descriptor is -1, which poll skips, leaving its revents 0.
  std::array<pollfd, 3> fds{pollfd{inputFd_, POLLIN, 0}, pollfd{wake_[0].get(), POLLIN, 0}, pollfd{watched, POLLIN, 0}};
  const int ready = poll(fds.data(), events ? fds.size() : 1, timeout);
  if (ready > 0 && fds[2].revents != 0) watchReady_ = true;
  // A timeout, an interrupted poll and news on the other descriptors return alike; wake bytes stay
  // in the pipe for DrainWake.
  if (ready <= 0 || fds[0].revents == 0) return {};
  const ssize_t count = read(inputFd_, buffer.data(), buffer.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  // End of input or a lasting error means the terminal is gone.
  if (count <= 0) return {.count = 0, .hungUp = true};
  return {.count = static_cast<size_t>(count), .hungUp = false};
}

ChannelWrite Tty::Write(std::string_view bytes) { return WriteUntilStalled(output_.fd(), wake_[0].get(), bytes); }

void Tty::DrainWake() const {
  std::array<char, 64> drain;
  while (read(wake_[0].get(), drain.data(), drain.size()) > 0) {
  }
}

std::optional<WindowSize> Tty::Size() { return WindowSizeOf(outputFd_); }

void Tty::DiscardInput() { tcflush(inputFd_, TCIFLUSH); }

void Tty::SetRestore(std::string_view bytes) {
  restore_ = bytes;
  UpdateCrashRestore();
}

void Tty::UpdateCrashRestore() {
  signals_->SetRestore(CrashRestore{.outputFd = output_.fd(),
                                    .modesFd = inputFd_,
                                    .modes = savedMode_,
                                    .bytes = restore_,
                                    .flagsFd = output_.FlagsFd(),
                                    .flags = output_.Flags()});
}

// With the terminal gone tcgetpgrp gives -1, which matches no group, so the answer is false.
bool Tty::Foreground() const { return tcgetpgrp(inputFd_) == getpgrp(); }

Date Tty::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
  localtime_r(&now, &local);
  return Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
              static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_wday)};
}

}  // namespace chvox
