// The signal handlers in a child process of their own, since they change the
// dispositions of the whole process: the suspend signals interrupt a blocked
// call, and a fatal signal writes the restore bytes it holds, never more.
#include "console/terminal/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace chvox {
namespace {

// Waits for the child, sending it `signal` every few milliseconds (one sent
// before it blocks would be missed), for at most five seconds; then kills it.
int WaitSignalling(pid_t child, int signal) {
  int status = 0;
  for (int tries = 0; tries < 500; ++tries) {
    if (waitpid(child, &status, WNOHANG) == child) return status;
    kill(child, signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return status;
}

// A background job's read or write of the terminal raises SIGTTIN or SIGTTOU
// at once again when restarted: the call must return EINTR to the key loop,
// which then stops the process, instead of spinning in the kernel.
TEST(SignalHandlers, TheSuspendSignalsInterruptABlockedCall) {
  for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(signal);
    std::array<int, 2> wake{};
    std::array<int, 2> blocked{};
    std::array<int, 2> ready{};
    ASSERT_EQ(pipe2(wake.data(), O_NONBLOCK), 0);
    ASSERT_EQ(pipe(blocked.data()), 0);
    ASSERT_EQ(pipe(ready.data()), 0);
    const pid_t child = fork();
    if (child == 0) {
      ResetInheritedSignals();  // as the program starts
      const SignalHandlers handlers(wake[1], CrashRestore{});
      char byte = 0;
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      const ssize_t got = read(blocked[0], &byte, 1);
      _exit(got < 0 && errno == EINTR ? 0 : 1);
    }
    // Not before the handlers are in place: the default action would stop it.
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const int status = WaitSignalling(child, signal);
    for (const int fd : {wake[0], wake[1], blocked[0], blocked[1], ready[0], ready[1]}) close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "still blocked, or ended by " << WTERMSIG(status);
  }
}

TEST(SignalHandlers, AFatalSignalWritesAtMostTheRestoreBytesItHolds) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const std::string restore(CrashRestore::kCapacity + 100, 'x');
  const pid_t child = fork();
  if (child == 0) {
    // The pseudo-terminal becomes the child's own, in the foreground.
    ResetInheritedSignals();
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);
    CrashRestore crash{.outputFd = tty, .modesFd = tty, .bytes = restore};
    tcgetattr(tty, &crash.modes);
    std::array<int, 2> wake{};
    if (tty < 0 || pipe(wake.data()) != 0) _exit(1);
    const SignalHandlers handlers(wake[1], crash);
    raise(SIGUSR1);
    _exit(2);
  }
  std::string written;
  std::array<char, 256> chunk{};
  for (ssize_t got = 0; (got = read(master, chunk.data(), chunk.size())) > 0;) written.append(chunk.data(), got);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGUSR1);
  EXPECT_EQ(written, restore.substr(0, CrashRestore::kCapacity));
}

}  // namespace
}  // namespace chvox
