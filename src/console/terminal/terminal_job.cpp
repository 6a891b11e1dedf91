#include <fcntl.h>
#include <termios.h>

#include <cerrno>

#include "console/terminal/terminal_parts.h"

namespace chvox {

using namespace terminal_parts;

namespace {

termios RawMode(const termios& saved) {
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

void Terminal::Impl::Suspend(int signal) {
  for (int stopBy = signal; stopBy != 0;) {
    const bool ours = Foreground();
    if (ours) GiveBack();
    signals->StopBy(stopBy);
    // Continued. The shell may have changed the modes meanwhile: they are
    // what the terminal goes back to from now on.
    termios current{};
    if (ours && tcgetattr(inputFd, &current) == 0) {
      savedMode = current;
      UpdateCrashRestore();
    }
    DrainWake();
    const PendingSignals pending = signals->Take();
    if (pending.breakRequested) return SeeBreak();
    stopBy = pending.suspendBy;
  }
  // It fails only for a job whose shell is gone: as good as a hang-up.
  if (TakeTerminal() != 0) SeeBreak();
}

int Terminal::Impl::TakeTerminal(bool leaveScreenFirst) {
  {
    const SignalHandlers::DefaultJobControl stopInTheBackground;
    const termios raw = RawMode(savedMode);
    while (tcsetattr(inputFd, TCSANOW, &raw) != 0) {
      if (errno != EINTR) return errno;
    }
  }
  // A stop on the way ended in the continue this takes care of.
  signals->ForgetContinue();
  output.Reclaim();
  // Leaving the program's screen before entering it again puts the terminal's
  // saved cursor back where the program found it, for the exit to return to.
  if (leaveScreenFirst) Write(TakeRestore());
  if (broken) return 0;
  queriesOutstanding = true;
  queriesSent = {};
  Write(setup);
  if (broken) return 0;
  queriesSent = Clock::now();
  Repaint();
  return 0;
}

Clock::time_point Terminal::Impl::GiveBack() {
  if (!Foreground()) return Clock::now() + kRestoreWait;  // another job's terminal now
  AwaitAnswers();
  // The restore's wait for the output starts after the answers' wait.
  const Clock::time_point deadline = Clock::now() + kRestoreWait;
  WriteWithin(output.fd(), TakeRestore(), deadline);
  tcsetattr(inputFd, TCSANOW, &savedMode);
  output.Lend();
  return deadline;
}

}  // namespace chvox
