/*
 * Makes one attempt at the exclusive lock through the file's open handle and sorts the answer in
 * three: held, taken by another writer, or no locking at all, with the system's words as the
 * reason.
 */
#include "settings/windows/writers_lock.h"

#include "win32/error_text.h"

namespace chvox {

std::optional<LockWaitReason> TryWritersLock(win32::Files& files, const Existing& old) {
  const win32::Error error = files.Lock(old.handle.get(), kWritersLockOffset, kWritersLockLength);
  if (error == win32::kNoError) return std::nullopt;
  if (error == win32::kLockViolation) return LockWaitReason{};
  // There is no lock file to fall back on here.
  return LockWaitReason{.block = LockBlock::kNoLock,
                        .lockFile = {},
                        .holder = {},
                        .lockReason = win32::ErrorText(error),
                        .fileReason = {}};
}

}  // namespace chvox
