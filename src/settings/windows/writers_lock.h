#pragma once
// The writers' lock on Windows, the one both programs take and any other
// writer of the file must take too (docs/settings-file.md): LockFileEx,
// exclusive, on one byte far past any record's end. On Windows a locked
// range cannot be read through another handle, so the record itself is
// never locked: readers take no lock and are never kept out.
#include <cstdint>
#include <optional>

#include "settings/store/lock_wait.h"
#include "settings/windows/opened_file.h"

namespace chvox {

inline constexpr uint64_t kWritersLockOffset = uint64_t{1} << 62;
inline constexpr uint64_t kWritersLockLength = 1;

// Tried once, without waiting, on the file's handle: nothing once it is held
// (until the handle closes), else why not. Another writer's lock reads as
// held; a file system that takes no lock at all (any other failure) as one
// without locks, waited for as the store waits for it, with no lock file to
// fall back on.
std::optional<LockWaitReason> TryWritersLock(win32::Files& files, const Existing& old);

}  // namespace chvox
