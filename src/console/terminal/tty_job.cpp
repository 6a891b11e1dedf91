// The program as a shell's job: a stop and the resume after it, taking the
// terminal (raw mode, after a wait in the background) and giving it back.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "console/terminal/tty.h"

namespace chvox {
namespace {

termios RawMode(const termios& saved) {
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

Outcome Tty::Suspend() { return SuspendBy(SIGTSTP); }

Outcome Tty::SuspendBy(int signal) {
  for (int stopBy = signal; stopBy != 0;) {
    const bool ours = Foreground();
    if (ours) GiveBack();
    signals_->StopBy(stopBy);
    // Continued. The shell may have changed the modes meanwhile: they are
    // what the terminal goes back to from now on.
    termios current{};
    if (ours && tcgetattr(inputFd_, &current) == 0) {
      savedMode_ = current;
      UpdateCrashRestore();
    }
    DrainWake();
    const PendingSignals pending = signals_->Take();
    if (pending.breakRequested) return Outcome::kBreak;
    stopBy = pending.suspendBy;
  }
  // It fails only for a job whose shell is gone: as good as a hang-up.
  return TakeTerminal() == 0 ? Outcome::kDone : Outcome::kBreak;
}

int Tty::TakeTerminal(bool leaveScreenFirst) {
  {
    const SignalHandlers::DefaultJobControl stopInTheBackground;
    const termios raw = RawMode(savedMode_);
    while (tcsetattr(inputFd_, TCSANOW, &raw) != 0) {
      if (errno != EINTR) return errno;
    }
  }
  // A stop on the way ended in the continue this takes care of.
  signals_->ForgetContinue();
  output_.Reclaim();
  session_->Enter(leaveScreenFirst);
  return 0;
}

Tty::Clock::time_point Tty::GiveBack() {
  if (!Foreground()) return Clock::now() + kRestoreWait;  // another job's terminal now
  session_->AwaitAnswers();
  // The restore's wait for the output starts after the answers' wait.
  const Clock::time_point deadline = Clock::now() + kRestoreWait;
  WriteWithin(output_.fd(), session_->TakeRestore(), deadline);
  tcsetattr(inputFd_, TCSANOW, &savedMode_);
  output_.Lend();
  return deadline;
}

}  // namespace chvox
