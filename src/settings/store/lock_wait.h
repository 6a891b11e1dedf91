#pragma once
// What a writer of the settings file does while it cannot take the writers'
// lock. The store only tries the lock and asks; the wait itself, with
// whatever clock, screen or message goes with it, belongs to the program.
#include <chrono>
#include <cstdint>
#include <string>

namespace chvox {

// What keeps the writer from the lock.
enum class LockBlock {
  kHeld,          // another writer holds the file's lock (flock)
  kLockFileHeld,  // the file system has no locks, and another writer holds the lock file
  kNoLock,        // the file system has no locks, and no lock file can be made
};

struct LockWaitReason {
  LockBlock block = LockBlock::kHeld;
  // The lock file beside the settings file (not for kHeld), as the operator
  // would spell it from where the path started; not yet made printable.
  std::string lockFile;
  // kLockFileHeld: who holds it as the file says, "process 4711 on alpha";
  // empty when the file says nothing that can be read.
  std::string holder;
  // kNoLock: why the file lock failed and why the lock file could not be
  // made, in the system's words. A storage with no lock file to fall back
  // on leaves `lockFile` and `fileReason` empty.
  std::string lockReason;
  std::string fileReason;
};

// How long a writer pauses between two tries of the lock; a second where no
// lock could be taken at all, as that rarely mends itself at once.
inline constexpr std::chrono::milliseconds kLockRetry{50};
inline constexpr std::chrono::milliseconds kNoLockRetry{1000};

constexpr std::chrono::milliseconds RetryAfter(LockBlock block) {
  return block == LockBlock::kNoLock ? kNoLockRetry : kLockRetry;
}

class LockWait {
 public:
  // How a pause ends.
  enum class Next : uint8_t {
    kGoOn,    // the lock is tried again
    kGiveUp,  // the update fails with nothing written
    kBreak,   // Ctrl-Break during the pause: the update stops, nothing written, and no step failed
  };

  virtual ~LockWait() = default;
  // The lock cannot be taken, for `why`; this writer has waited `waited` so
  // far. Pauses for RetryAfter(why.block) and goes on, or gives up, or
  // reports the break the pause ended in.
  virtual Next Pause(const LockWaitReason& why, std::chrono::milliseconds waited) = 0;
};

}  // namespace chvox
