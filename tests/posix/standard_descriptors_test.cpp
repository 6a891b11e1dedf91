// Standard descriptors a parent closed: once held, no file the program opens
// takes their numbers, and each still fails as a closed one does.
#include "posix/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace chvox::test {
namespace {

// In a child: closes `closed`, holds them, and exits with a bit per check
// that failed (0 when every one held).
int HeldInChild(const std::vector<int>& closed) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const int fd : closed) close(fd);
    HoldClosedStandardDescriptors();
    int failed = 0;
    if (open("/dev/null", O_RDWR) <= STDERR_FILENO) failed |= 1;
    for (const int fd : closed) {
      char byte = 'x';
      const ssize_t n = fd == STDIN_FILENO ? read(fd, &byte, 1) : write(fd, &byte, 1);
      if (n != -1 || errno != EBADF) failed |= 2 << fd;
    }
    _exit(failed);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(StandardDescriptors, ClosedOnesAreHeldAndStillFailAsClosed) {
  const std::vector<std::vector<int>> cases{{0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    EXPECT_EQ(HeldInChild(closed), 0);
  }
}

// Open ones are left as they are: the same open file, in the same direction.
TEST(StandardDescriptors, OpenOnesAreLeftAlone) {
  const int before = fcntl(STDOUT_FILENO, F_GETFL);
  HoldClosedStandardDescriptors();
  EXPECT_EQ(fcntl(STDOUT_FILENO, F_GETFL), before);
}

}  // namespace
}  // namespace chvox::test
