#include "ctl/bounded_wait.h"

#include <ostream>
#include <string>

#include "text/printable.h"

namespace chvox::ctl {
namespace {

constexpr std::chrono::milliseconds kLockNotice{1000};
constexpr std::chrono::seconds kLockBound{10};

// The lock file a writer waits for, where the file system has no locks, so
// that the operator can remove one left by a program that is gone.
std::string LockFileOf(const LockWaitReason& why) {
  if (why.block != LockBlock::kLockFileHeld) return {};
  return " (its lock file " + Printable(why.lockFile) + (why.holder.empty() ? "" : ", held by " + why.holder) +
         "; remove it if no program is writing)";
}

}  // namespace

LockWait::Next BoundedWait::Pause(const LockWaitReason& why, std::chrono::milliseconds waited) {
  if (why.block == LockBlock::kNoLock || waited >= kLockBound) return Next::kGiveUp;
  if (waited >= kLockNotice && !said_) {
    said_ = true;
    c_.env.error << "chvoxctl: " << c_.call.FileName() << ": another program is writing it" << LockFileOf(why)
                 << "; waiting up to " << kLockBound.count() << " s\n";
  }
  c_.env.pause(RetryAfter(why.block));
  return Next::kGoOn;
}

}  // namespace chvox::ctl
