/*
 * Tries the file lock on the old file's descriptor first and turns to a lock file only when that
 * fails for a reason other than another holder; if neither is taken, the outcome becomes a reason
 * the waiting save can show.
 */
#include "settings/posix/writers_lock.h"

#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "settings/posix/new_copy.h"

namespace chvox {
namespace {

// Why the lock file could not be taken, for the wait.
LockWaitReason Blocked(const Target& target, const std::string& lockName, int lockError, const LockFileTry& taken) {
  if (const auto* held = std::get_if<LockFileHeld>(&taken))
    return {.block = LockBlock::kLockFileHeld,
            .lockFile = Beside(target.where, held->name),
            .holder = held->holder,
            .lockReason = {},
            .fileReason = {}};
  // The caller has already ruled out a LockFile and the branch above a LockFileHeld; std::get
  // would throw on either.
  return {.block = LockBlock::kNoLock,
          .lockFile = Beside(target.where, lockName),
          .holder = {},
          .lockReason = std::strerror(lockError),
          .fileReason = std::strerror(std::get<LockFileRefused>(taken).error)};
}

}  // namespace

std::optional<LockWaitReason> TryWritersLock(FileSystem& files, const Target& target, const Existing& old,
                                             std::optional<LockFile>& lockFile) {
  const int locked = files.TryLock(old.fd.get());
  if (locked == 0) return std::nullopt;
  // Another holder shows that file locks work here, so no lock file is tried.
  if (locked == -EWOULDBLOCK) return LockWaitReason{};
  const std::string lockName = LockFileName(target.name);
  const MakeNamedFile make = [&](const std::string& name, std::span<const uint8_t> bytes) {
    return MakeBeside(files, target, name, bytes);
  };
  LockFileTry taken = TryLockFile(files, target.directory.get(), lockName, make);
  if (auto* file = std::get_if<LockFile>(&taken)) {
    lockFile.emplace(std::move(*file));
    return std::nullopt;
  }
  // TryLock gives a negative errno, and strerror needs it positive.
  return Blocked(target, lockName, -locked, taken);
}

}  // namespace chvox
