#pragma once
// Serialises chvoxctl's read-change-write of one settings file, so that two
// `set`s at the same moment both take effect. Only chvoxctl takes the lock;
// the editor does not, and its save at exit wins over a change made while it
// runs (as docs/settings-file.md says).
#include <memory>
#include <string>

namespace chvox::ctl {

class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class UpdateLock {
 public:
  virtual ~UpdateLock() = default;
  // Blocks until this process alone may change the file at `path`; the lock
  // is released when the result is destroyed. A lock that cannot be taken
  // (no permission to read the file) is passed over: the read that follows
  // reports the reason.
  [[nodiscard]] virtual std::unique_ptr<HeldLock> Acquire(const std::string& path) = 0;
};

// flock on the file itself. The save renames a new file into place, so a
// waiter that wakes holding the old file's lock sees another inode under the
// name and tries again. A missing file is made under a lock on its directory.
class FileLock final : public UpdateLock {
 public:
  std::unique_ptr<HeldLock> Acquire(const std::string& path) override;
};

// For runs that are alone with their files (the in-memory file system).
class NoLock final : public UpdateLock {
 public:
  std::unique_ptr<HeldLock> Acquire(const std::string&) override { return std::make_unique<HeldLock>(); }
};

}  // namespace chvox::ctl
