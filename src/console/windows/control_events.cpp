#include "console/windows/control_events.h"

namespace chvox::windows {

ControlEvents& ControlEvents::Instance() {
  static ControlEvents events;  // NOLINT: reached from the control handler
  return events;
}

// An auto-reset event: each wait that it ends looks at what was recorded.
ControlEvents::ControlEvents() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

bool ControlEvents::Attach() {
  broken_ = false;
  ctrlC_ = 0;
  if (wake_ == nullptr) return false;
  static const bool installed = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  attached_ = installed;
  return installed;
}

void ControlEvents::Detach() { attached_ = false; }

bool ControlEvents::TakeBreak() { return broken_.exchange(false); }

unsigned ControlEvents::TakeCtrlC() { return ctrlC_.exchange(0); }

BOOL WINAPI ControlEvents::OnControl(DWORD type) {
  ControlEvents& events = Instance();
  const bool attached = events.attached_;
  switch (type) {
    case CTRL_C_EVENT:
      if (attached) {
        ++events.ctrlC_;
        SetEvent(events.wake_);
      }
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (attached) {
        events.broken_ = true;
        SetEvent(events.wake_);
      }
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (!attached) return FALSE;
      events.broken_ = true;
      SetEvent(events.wake_);
      // The program gives the console back and ends the process with its
      // status; should it not, the system ends it after its own timeout.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace chvox::windows
