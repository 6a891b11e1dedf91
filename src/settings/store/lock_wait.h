#pragma once
// What a writer of the settings file does while another writer holds the
// file's lock. The store only tries the lock and asks; the wait itself, with
// whatever clock, screen or message goes with it, belongs to the program.
#include <chrono>
#include <cstdint>

namespace chvox {

// How long a writer pauses between two tries of the lock.
inline constexpr std::chrono::milliseconds kLockRetry{50};

class LockWait {
 public:
  // How a pause ends.
  enum class Next : uint8_t {
    kGoOn,    // the lock is tried again
    kGiveUp,  // the update fails with the lock held, nothing written
    kBreak,   // Ctrl-Break during the pause: the update stops, nothing written, and no step failed
  };

  virtual ~LockWait() = default;
  // Another writer holds the lock; this one has waited `waited` so far.
  // Pauses for kLockRetry and goes on, or gives up, or reports the break
  // the pause ended in.
  virtual Next Pause(std::chrono::milliseconds waited) = 0;
};

}  // namespace chvox
