#include "ctl/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace chvox::ctl {
namespace {

class Descriptor final : public HeldLock {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() override {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

bool Lock(int fd) {
  int result = 0;
  while ((result = flock(fd, LOCK_EX)) < 0 && errno == EINTR) {
  }
  return result == 0;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

enum class Outcome { kHeld, kMissing, kMoved, kUnlockable };

// Locks the file the name stands for now, and checks that the name still
// stands for it once the lock is held.
Outcome LockFile(const std::string& path, std::unique_ptr<Descriptor>& held) {
  auto file = std::make_unique<Descriptor>(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file->Get() < 0) return errno == ENOENT ? Outcome::kMissing : Outcome::kUnlockable;
  if (!Lock(file->Get())) return Outcome::kUnlockable;
  struct stat locked {};
  struct stat named {};
  if (fstat(file->Get(), &locked) < 0) return Outcome::kUnlockable;
  if (stat(path.c_str(), &named) < 0) return errno == ENOENT ? Outcome::kMissing : Outcome::kUnlockable;
  if (locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) return Outcome::kMoved;
  held = std::move(file);
  return Outcome::kHeld;
}

// Whoever makes a missing file holds its directory's lock and makes it only
// if it is still missing, so two first runs cannot both make it.
Outcome LockDirectoryWhileMissing(const std::string& path, std::unique_ptr<Descriptor>& held) {
  auto directory = std::make_unique<Descriptor>(open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory->Get() < 0 || !Lock(directory->Get())) return Outcome::kUnlockable;
  struct stat named {};
  if (stat(path.c_str(), &named) == 0) return Outcome::kMoved;
  if (errno != ENOENT) return Outcome::kUnlockable;
  held = std::move(directory);
  return Outcome::kHeld;
}

}  // namespace

std::unique_ptr<HeldLock> FileLock::Acquire(const std::string& path) {
  for (;;) {
    std::unique_ptr<Descriptor> held;
    Outcome outcome = LockFile(path, held);
    if (outcome == Outcome::kMissing) outcome = LockDirectoryWhileMissing(path, held);
    if (outcome == Outcome::kHeld) return held;
    if (outcome == Outcome::kUnlockable) return std::make_unique<HeldLock>();
  }
}

}  // namespace chvox::ctl
