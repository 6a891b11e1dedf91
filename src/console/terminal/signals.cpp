#include "console/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace chvox {
namespace {

// Every signal whose default action ends the process (man 7 signal), and the
// job-control ones, with what the program does about each. The real-time
// signals, which also end a process by default, follow as Fatal.
constexpr std::array kSignalTable{
    SignalEntry{SIGINT, SignalRole::kBreak},    SignalEntry{SIGTERM, SignalRole::kBreak},
    SignalEntry{SIGHUP, SignalRole::kBreak},    SignalEntry{SIGWINCH, SignalRole::kResize},
    SignalEntry{SIGTSTP, SignalRole::kSuspend}, SignalEntry{SIGTTIN, SignalRole::kSuspend},
    SignalEntry{SIGTTOU, SignalRole::kSuspend}, SignalEntry{SIGCONT, SignalRole::kContinue},
    SignalEntry{SIGPIPE, SignalRole::kIgnored}, SignalEntry{SIGXFSZ, SignalRole::kIgnored},
    SignalEntry{SIGQUIT, SignalRole::kFatal},   SignalEntry{SIGILL, SignalRole::kFatal},
    SignalEntry{SIGTRAP, SignalRole::kFatal},   SignalEntry{SIGABRT, SignalRole::kFatal},
    SignalEntry{SIGBUS, SignalRole::kFatal},    SignalEntry{SIGFPE, SignalRole::kFatal},
    SignalEntry{SIGSEGV, SignalRole::kFatal},   SignalEntry{SIGUSR1, SignalRole::kFatal},
    SignalEntry{SIGUSR2, SignalRole::kFatal},   SignalEntry{SIGALRM, SignalRole::kFatal},
    SignalEntry{SIGSTKFLT, SignalRole::kFatal}, SignalEntry{SIGXCPU, SignalRole::kFatal},
    SignalEntry{SIGVTALRM, SignalRole::kFatal}, SignalEntry{SIGPROF, SignalRole::kFatal},
    SignalEntry{SIGIO, SignalRole::kFatal},     SignalEntry{SIGPWR, SignalRole::kFatal},
    SignalEntry{SIGSYS, SignalRole::kFatal},
};

// The table, then the real-time signals (their numbers are known at run time only).
template <class Visit>
void ForEachSignal(Visit visit) {
  for (const SignalEntry& entry : kSignalTable) visit(entry);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) visit(SignalEntry{number, SignalRole::kFatal});
}

static_assert(std::atomic<int>::is_always_lock_free, "the handlers need lock-free flags");

// What the handlers read and write. A handler cannot be handed an object, so
// this is the program's one piece of shared mutable state.
struct HandlerState {
  std::atomic<int> breakRequested{0};
  std::atomic<int> resized{0};
  std::atomic<int> suspendBy{0};
  std::atomic<int> continued{0};
  int wakeFd = -1;
  int outputFd = -1;
  int modesFd = -1;
  termios modes{};
  std::array<char, CrashRestore::kCapacity> bytes{};
  size_t length = 0;
  int flagsFd = -1;
  int flags = 0;
};
HandlerState state;  // NOLINT: reached from signal handlers

void Wake() {
  const int savedErrno = errno;
  const char byte = 0;
  if (write(state.wakeFd, &byte, 1) < 0) {
  }  // a full pipe is awake already
  errno = savedErrno;
}

void OnBreak(int) {
  state.breakRequested = 1;
  Wake();
}

void OnResize(int) {
  state.resized = 1;
  Wake();
}

void OnSuspend(int signal) {
  state.suspendBy = signal;
  Wake();
}

void OnContinue(int) {
  state.continued = 1;
  Wake();
}

// Only async-signal-safe calls: the terminal back to normal (if the program
// still owns it), then the signal goes on as if nothing had caught it. One try
// at the write: a blocked output must not hold a dying process.
void OnFatal(int signal) {
  if (state.modesFd >= 0 && tcgetpgrp(state.modesFd) == getpgrp()) {
    if (write(state.outputFd, state.bytes.data(), state.length) < 0) {
    }
    tcsetattr(state.modesFd, TCSANOW, &state.modes);
  }
  if (state.flagsFd >= 0) fcntl(state.flagsFd, F_SETFL, state.flags);
  // SA_RESETHAND put the default action back; the signal is held until the
  // handler returns, then ends the process (with a core where it makes one).
  raise(signal);
}

struct Action {
  void (*handler)(int);
  int flags;
};

Action ActionFor(SignalRole role) {
  switch (role) {
    case SignalRole::kBreak:
      return {OnBreak, SA_RESTART};
    case SignalRole::kResize:
      return {OnResize, SA_RESTART};
    case SignalRole::kSuspend:
      // No restart: a call the kernel refuses a background job returns EINTR
      // to the loop, instead of being retried (and refused) forever.
      return {OnSuspend, 0};
    case SignalRole::kContinue:
      return {OnContinue, SA_RESTART};
    case SignalRole::kFatal:
      return {OnFatal, static_cast<int>(SA_RESETHAND)};
    case SignalRole::kIgnored:
      break;
  }
  return {SIG_IGN, 0};
}

void SetDisposition(int number, void (*handler)(int), int flags, struct sigaction* old = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(number, &action, old);
}

sigset_t AllHandled() {
  sigset_t set;
  sigemptyset(&set);
  ForEachSignal([&](const SignalEntry& entry) { sigaddset(&set, entry.number); });
  return set;
}

}  // namespace

void ResetInheritedSignals() {
  ForEachSignal([](const SignalEntry& entry) {
    SetDisposition(entry.number, entry.role == SignalRole::kIgnored ? SIG_IGN : SIG_DFL, 0);
  });
  const sigset_t handled = AllHandled();
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

SignalHandlers::SignalHandlers(int wakeFd, const CrashRestore& restore) {
  state.breakRequested = 0;
  state.resized = 0;
  state.suspendBy = 0;
  state.continued = 0;
  state.wakeFd = wakeFd;
  SetRestore(restore);
  ForEachSignal([this](const SignalEntry& entry) {
    const Action action = ActionFor(entry.role);
    Installed& slot = installed_[count_++];
    slot.number = entry.number;
    SetDisposition(entry.number, action.handler, action.flags, &slot.old);
  });
}

SignalHandlers::~SignalHandlers() {
  while (count_ > 0) {
    const Installed& slot = installed_[--count_];
    sigaction(slot.number, &slot.old, nullptr);
  }
  state.wakeFd = -1;
  state.modesFd = -1;
  state.flagsFd = -1;
}

PendingSignals SignalHandlers::Take() {
  return PendingSignals{
      .breakRequested = state.breakRequested.exchange(0) != 0,
      .resized = state.resized.exchange(0) != 0,
      .suspendBy = state.suspendBy.exchange(0),
      .continued = state.continued.exchange(0) != 0,
  };
}

void SignalHandlers::ForgetContinue() { state.continued = 0; }

void SignalHandlers::SetRestore(const CrashRestore& restore) {
  // Held back while it changes, so that no handler sees half of it.
  const sigset_t handled = AllHandled();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
  state.outputFd = restore.outputFd;
  state.modesFd = restore.modesFd;
  state.modes = restore.modes;
  state.length = std::min(restore.bytes.size(), state.bytes.size());
  std::copy_n(restore.bytes.begin(), state.length, state.bytes.begin());
  state.flagsFd = restore.flagsFd;
  state.flags = restore.flags;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void SignalHandlers::HoldBreaks() {
  sigset_t breaks;
  sigemptyset(&breaks);
  for (const SignalEntry& entry : kSignalTable) {
    if (entry.role == SignalRole::kBreak) sigaddset(&breaks, entry.number);
  }
  sigprocmask(SIG_BLOCK, &breaks, nullptr);
}

void SignalHandlers::StopBy(int signal) {
  struct sigaction handler {};
  SetDisposition(signal, SIG_DFL, 0, &handler);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  sigaction(signal, &handler, nullptr);
}

SignalHandlers::DefaultJobControl::DefaultJobControl() {
  SetDisposition(SIGTTIN, SIG_DFL, 0, &saved_[0]);
  SetDisposition(SIGTTOU, SIG_DFL, 0, &saved_[1]);
}

SignalHandlers::DefaultJobControl::~DefaultJobControl() {
  sigaction(SIGTTOU, &saved_[1], nullptr);
  sigaction(SIGTTIN, &saved_[0], nullptr);
}

}  // namespace chvox
