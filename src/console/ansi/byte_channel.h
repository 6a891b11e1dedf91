#pragma once
// The ANSI session's way to a terminal: the bytes it reads, with a deadline,
// and writes, and the window's size. A platform's tty stands behind it, with
// the events only it sees (signals, a stop as a job and the resume after it,
// a resize): it acts on them when asked, and calls back into the session to
// give the terminal back, take it again or draw anew.
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "console/device.h"

namespace chvox {

using SessionClock = std::chrono::steady_clock;

struct WindowSize {
  int columns = 0;
  int rows = 0;
};

// What a read of the terminal gave.
struct ChannelRead {
  size_t count = 0;     // bytes read; none by the deadline, or an event came first
  bool hungUp = false;  // the terminal is gone
};

// What a write of the terminal did.
struct ChannelWrite {
  size_t count = 0;      // bytes the output took
  bool stalled = false;  // then it took no more: the write waited for it to move or for an event
  bool gone = false;     // the output failed: nothing more can be written
};

class ByteChannel {
 public:
  virtual ~ByteChannel() = default;
  // What the terminal sent, into `buffer`, once anything came, by `deadline`
  // at most (none: as long as it takes). `events`: back at once as well when
  // the platform has an event to act on.
  virtual ChannelRead Read(std::span<char> buffer, std::optional<SessionClock::time_point> deadline, bool events) = 0;
  // Writes what the output takes; where it takes no more, waits until it
  // moves or an event comes, and returns.
  virtual ChannelWrite Write(std::string_view bytes) = 0;
  // Acts on the platform's events since the last look (a stop, a resume, a
  // resize), through the session; a break among them is the result.
  virtual Outcome ActOnEvents() = 0;
  // The window's size now; none where it cannot be told.
  virtual std::optional<WindowSize> Size() = 0;
  // Drops what was typed and not yet read.
  virtual void DiscardInput() = 0;
  // The bytes that put the terminal back as it was, for the platform's last
  // act if the process dies; the session keeps them current.
  virtual void SetRestore(std::string_view bytes) = 0;
  // Ctrl-Z: the program put aside as the platform puts a job aside, until it
  // goes on; a break on the way is the result.
  virtual Outcome Suspend() = 0;
  // The day, by the platform's clock and time zone.
  virtual Date Today() = 0;
};

}  // namespace chvox
