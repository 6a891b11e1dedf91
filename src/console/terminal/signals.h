#pragma once
// What every signal does to the program while it owns the terminal. One table
// names each handled signal with its role; installing the handlers and putting
// the old dispositions back walk that table, so the two cannot drift apart.
#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace chvox {

enum class SignalRole : uint8_t {
  kBreak,     // ends the run as Ctrl-Break does; the key loop acts on it
  kResize,    // the window changed size
  kSuspend,   // stop as a job: the loop restores the terminal first
  kContinue,  // the job goes on: the loop takes the terminal back and repaints
  kFatal,     // the handler restores the terminal, then the default action ends the process
  kIgnored,   // would end a settings editor for nothing (a write then fails instead)
};

struct SignalEntry {
  int number;
  SignalRole role;
};

// What the handlers recorded since the last look.
struct PendingSignals {
  bool breakRequested = false;
  bool resized = false;
  int suspendBy = 0;  // the signal to stop by; 0: none
  bool continued = false;
};

// What a fatal signal's handler puts back before the process dies. The
// handler keeps a copy of `bytes`, cut to kCapacity (terminfo's strings are
// far shorter).
struct CrashRestore {
  static constexpr size_t kCapacity = 512;
  int outputFd = -1;
  int modesFd = -1;
  termios modes{};
  std::string_view bytes;
  int flagsFd = -1;  // a descriptor whose status flags go back to `flags`; -1: none
  int flags = 0;
};

// The dispositions and signal mask the program relies on, whatever it
// inherited: the ignored signals ignored, every other signal of the table at
// its default action and unblocked. Called first thing at start.
void ResetInheritedSignals();

// The handlers of the table, installed for as long as the object lives; a
// signal wakes the key loop by a byte on `wakeFd`.
class SignalHandlers {
 public:
  SignalHandlers(int wakeFd, const CrashRestore& restore);
  ~SignalHandlers();  // the old dispositions, in the reverse order
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // Reads and clears what the handlers recorded.
  PendingSignals Take();
  // The continue seen so far is taken care of.
  void ForgetContinue();
  void SetRestore(const CrashRestore& restore);
  // From now on a Ctrl-Break signal is held back (and discarded at exit).
  void HoldBreaks();
  // Stops the process by `signal` with its default action; returns once it is continued.
  void StopBy(int signal);

  // While alive, the background-access signals take their default action, so
  // that a call to the terminal from the background stops the process until
  // the shell brings it to the foreground, as it should.
  class DefaultJobControl {
   public:
    DefaultJobControl();
    ~DefaultJobControl();
    DefaultJobControl(const DefaultJobControl&) = delete;
    DefaultJobControl& operator=(const DefaultJobControl&) = delete;

   private:
    std::array<struct sigaction, 2> saved_{};
  };

 private:
  struct Installed {
    int number;
    struct sigaction old;
  };
  std::array<Installed, NSIG> installed_{};
  size_t count_ = 0;
};

}  // namespace chvox
