#pragma once
// The writers' lock where the file system gives none (flock fails, as on an
// NFSv3 mount without a lock manager): a file beside the settings file,
// given its name only while no other writer's has it (which holds between
// hosts on NFS too), and holding its writer's host and process number. Unlike
// a file lock it outlives a writer that was killed, so one left by a dead
// writer is cleared, where that can be known: a writer of this host whose
// process is gone. Any other is waited for, and named for the operator.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>

#include "posix/file_system.h"

namespace chvox {

// The lock file's name beside the settings file `name`, "CHVOX.CFG.lock":
// the file's name cut short where the whole would pass 255 bytes.
std::string LockFileName(const std::string& name);

// Gives the directory a file `name` holding `bytes`, written whole before it
// has that name and named only while the name is free: 0, -EEXIST while
// another file has it, or -errno.
using MakeNamedFile = std::function<int(const std::string& name, std::span<const uint8_t> bytes)>;

// A lock file this writer holds, removed when it goes out of scope (only
// while the name is still this writer's file).
class LockFile {
 public:
  LockFile(FileSystem& files, int directory, std::string name, const struct stat& made);
  LockFile(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  LockFile& operator=(LockFile&&) = delete;
  ~LockFile();

 private:
  FileSystem* files_;  // null once moved from
  int directory_;
  std::string name_;
  dev_t device_;
  ino_t inode_;
};

// Another writer holds `name`: the lock file, or the one a writer takes to
// clear a dead writer's. `holder` as the file says, "process 4711 on alpha",
// or empty when it says nothing that can be read.
struct LockFileHeld {
  std::string name;
  std::string holder;
};
// No lock file can be made here: the errno.
struct LockFileRefused {
  int error;
};
using LockFileTry = std::variant<LockFile, LockFileHeld, LockFileRefused>;

// Tries once, without waiting, to take the lock file `name` in `directory`.
LockFileTry TryLockFile(FileSystem& files, int directory, const std::string& name, const MakeNamedFile& make);

}  // namespace chvox
