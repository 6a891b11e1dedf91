#pragma once
// The writers' lock on the settings file, tried once: the file's flock, or
// where the file system gives none, the lock file beside it.
#include <optional>

#include "posix/file_system.h"
#include "settings/posix/lock_file.h"
#include "settings/posix/opened_file.h"
#include "settings/posix/target.h"
#include "settings/store/lock_wait.h"

namespace chvox {

// Nothing once the lock is held: a file lock goes with the old file's
// descriptor, a lock file is `lockFile` until it goes. Else why it cannot be
// taken: held by another (flock's EWOULDBLOCK), or on a file system without
// file locks (any other failure: ENOLCK on an NFS mount without a lock
// manager), the lock file held or refused.
std::optional<LockWaitReason> TryWritersLock(FileSystem& files, const Target& target, const Existing& old,
                                             std::optional<LockFile>& lockFile);

}  // namespace chvox
