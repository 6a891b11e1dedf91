#pragma once
// What the console's control handler does while the program holds the
// console. Windows calls the handler on a thread of its own: for Ctrl-Break
// always, for Ctrl-C where processed input is on (and under wine, whose
// terminal keeps its interrupt key, always), and when the window is closed,
// the user logs off or the system shuts down. The handler only records and
// wakes the host's waits; the host acts on it.
#include <windows.h>

#include <atomic>

namespace chvox::windows {

class ControlEvents {
 public:
  // The program's one set of them: a handler is handed no object.
  static ControlEvents& Instance();

  // From now on the events are the host's: the handler is installed (once),
  // nothing recorded before counts. False, with GetLastError, when it cannot be.
  bool Attach();
  // The console is given back: from now on Ctrl-C and Ctrl-Break are
  // dropped until the process ends (it is about to), and a closing window,
  // a logoff or a shutdown ends it at once, as they end any program.
  void Detach();

  // Set whenever an event is recorded.
  HANDLE Wake() const { return wake_; }
  // A break since the last look: Ctrl-Break, or the window closing, the user
  // logging off, the system shutting down.
  bool TakeBreak();
  // How many Ctrl-C arrived through the handler since the last look: each is
  // the key, code 3.
  unsigned TakeCtrlC();

  // The handler, as the system calls it. A closing window, a logoff or a
  // shutdown ends the process once the handler returns: while the host holds
  // the console this one returns only once the program ended, having given
  // the console back, with its own status.
  static BOOL WINAPI OnControl(DWORD type);

 private:
  ControlEvents();

  HANDLE wake_;
  std::atomic<bool> attached_{false};
  std::atomic<bool> broken_{false};
  std::atomic<unsigned> ctrlC_{0};
};

}  // namespace chvox::windows
