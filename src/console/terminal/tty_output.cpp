/*
 * Pushes bytes to a descriptor that may refuse them for now, advancing past whatever each write
 * accepted. WriteWithin retries until a deadline, which MillisecondsLeft turns into poll timeouts.
 * WriteUntilStalled returns to its caller at the first stall, with the count to resume from.
 */
#include "console/terminal/tty_output.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace chvox {

int MillisecondsLeft(SessionClock::time_point deadline) {
  // Rounded down, a last part of a millisecond would read as 0, which WriteWithin takes for time
  // up.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SessionClock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

bool WriteWithin(int fd, std::string_view bytes, SessionClock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
    const int left = MillisecondsLeft(deadline);
    // Checked only after a write was refused, so even a deadline already past gets one attempt.
    if (left == 0) return false;
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, left);
  }
  return true;
}

ChannelWrite WriteUntilStalled(int fd, int wakeFd, std::string_view bytes) {
  ChannelWrite result;
  while (result.count < bytes.size()) {
    const std::string_view rest = bytes.substr(result.count);
    const ssize_t written = write(fd, rest.data(), rest.size());
    if (written > 0) {
      result.count += static_cast<size_t>(written);
      continue;
    }
    const bool interrupted = written < 0 && errno == EINTR;
    if (written < 0 && !interrupted && errno != EAGAIN) {
      result.gone = true;
      return result;
    }
    if (!interrupted) {
      // No timeout: a wake byte ends the wait and stays unread here.
      std::array<pollfd, 2> fds{pollfd{fd, POLLOUT, 0}, pollfd{wakeFd, POLLIN, 0}};
      poll(fds.data(), fds.size(), -1);
    }
    result.stalled = true;
    return result;
  }
  return result;
}

}  // namespace chvox
