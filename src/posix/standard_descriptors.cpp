#include "posix/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace chvox {

void HoldClosedStandardDescriptors() {
  // Opened in order, each lands on the lowest free number: the closed one.
  constexpr std::array kWrongWay{O_WRONLY, O_RDONLY, O_RDONLY};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", kWrongWay[static_cast<size_t>(fd)] | O_NOCTTY);
    if (held != fd && held != -1) close(held);
  }
}

}  // namespace chvox
