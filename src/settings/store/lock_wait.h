#pragma once
// What a writer of the settings file does while another writer holds the
// file's lock. The store only tries the lock and asks; the wait itself, with
// whatever clock, screen or message goes with it, belongs to the program.
#include <chrono>

namespace chvox {

// How long a writer pauses between two tries of the lock.
inline constexpr std::chrono::milliseconds kLockRetry{50};

class LockWait {
 public:
  virtual ~LockWait() = default;
  // Another writer holds the lock; this one has waited `waited` so far.
  // Pauses for kLockRetry and returns true to try again, or returns false to
  // give up, and then nothing is written.
  virtual bool Pause(std::chrono::milliseconds waited) = 0;
};

}  // namespace chvox
