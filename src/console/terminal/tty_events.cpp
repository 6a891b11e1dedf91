// What each signal the handlers recorded makes the tty do, once the session
// asks: the handlers only record and wake the waits (signals.*).
#include <utility>

#include "console/terminal/tty.h"

namespace chvox {

Outcome Tty::ActOnEvents() {
  DrainWake();
  // Taken whatever else came, so that the watch never stays ready unread.
  if (std::exchange(watchReady_, false) && watch_->Take()) session_->FileChanged();
  const PendingSignals pending = signals_->Take();
  if (pending.breakRequested) return Outcome::kBreak;
  if (pending.suspendBy != 0) return SuspendBy(pending.suspendBy);
  if (pending.continued) {
    // Stopped by SIGSTOP, which cannot be caught: the shell may have drawn
    // and changed the modes meanwhile, and the program's screen is still on.
    return TakeTerminal(true) == 0 ? Outcome::kDone : Outcome::kBreak;
  }
  if (pending.resized) session_->Redraw();
  return Outcome::kDone;
}

}  // namespace chvox
