#include "settings/windows/writers_lock.h"

#include <cerrno>

#include "settings/windows/windows_failure.h"

namespace chvox {

std::optional<LockWaitReason> TryWritersLock(win32::Files& files, const WindowsTarget& target, const Existing& old) {
  const win32::Error error = files.Lock(old.handle.get(), kWritersLockOffset, kWritersLockLength);
  if (error == win32::kNoError) return std::nullopt;
  if (error == win32::kLockViolation) return LockWaitReason{};
  return LockWaitReason{.block = LockBlock::kNoLock,
                        .lockFile = target.where,
                        .holder = {},
                        .lockError = ErrnoOf(error),
                        .fileError = ENOTSUP};
}

}  // namespace chvox
