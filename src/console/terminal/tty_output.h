#pragma once
// The write path to the terminal: the descriptor the frames go through, a
// write that stops where the output stalls, and one bounded in time.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "console/ansi/byte_channel.h"
#include "posix/unique_fd.h"

namespace chvox {

// The time left until `deadline` as a poll timeout, in whole milliseconds
// rounded up, at most a minute.
int MillisecondsLeft(SessionClock::time_point deadline);

// Writes what the output takes by `deadline`; false when some was left over.
bool WriteWithin(int fd, std::string_view bytes, SessionClock::time_point deadline);

// Writes what `fd` takes; where it takes no more, waits until it moves or a
// byte arrives on `wakeFd` (a signal), and returns stalled. A write the
// signal interrupted returns stalled at once.
ChannelWrite WriteUntilStalled(int fd, int wakeFd, std::string_view bytes);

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

}  // namespace chvox
