#pragma once
// How a change of chvoxctl waits for another writer of the settings file.
#include <chrono>

#include "ctl/invocation.h"
#include "settings/store/lock_wait.h"

namespace chvox::ctl {

// A change waits for another writer (the editor's save, another chvoxctl) a
// few seconds, saying so after the first, then gives up: anyone who may read
// the file may also hold its lock, so a script must never hang on it. Where
// no lock can be taken at all, waiting would not mend it: it gives up at once.
class BoundedWait final : public LockWait {
 public:
  explicit BoundedWait(Context& c) : c_(c) {}
  Next Pause(const LockWaitReason& why, std::chrono::milliseconds waited) override;

 private:
  Context& c_;
  bool said_ = false;
};

}  // namespace chvox::ctl
