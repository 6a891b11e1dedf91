/*
 * Writes bytes into a copy that readers cannot yet find under its final name, and gives it that
 * name only once they are flushed. Make comes first, then WriteAll and a sync on the copy's
 * descriptor; after that the ways part: Publish links the copy to a name that is free, while Name
 * and then Rename put it over one that is taken. The state they share is name_, which tells the
 * destructor what to unlink.
 */
#include "settings/posix/new_copy.h"

#include <fcntl.h>

#include <cerrno>

#include "settings/posix/leftovers.h"
#include "settings/store/store_steps.h"

namespace chvox {

Temporary::Temporary(FileSystem& files, const Target& target)
    : files_(files),
      target_(target),
      fd_(OwnThrough(files, -1)),
      copyName_(TemporaryName(target.name, files.ProcessId(), RandomPart(files.RandomBits()))) {}

Temporary::~Temporary() {
  if (!name_.empty()) files_.UnlinkAt(target_.directory.get(), name_);
}

int Temporary::Make(mode_t mode) {
  const int directory = target_.directory.get();
  int fd = files_.OpenAt(directory, ".", O_TMPFILE | O_WRONLY, mode);
  // These three say that an unnamed file is not to be had here: the file system lacks it, or the
  // kernel does not know the flag. Any other error, such as -EACCES, goes back without a second
  // try.
  if (fd == -EOPNOTSUPP || fd == -EISDIR || fd == -EINVAL) {
    fd = files_.OpenAt(directory, copyName_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    // Set only once O_EXCL has made the file, so that the destructor cannot unlink another
    // writer's file of that name.
    if (fd >= 0) name_ = copyName_;
  }
  fd_ = OwnThrough(files_, fd);
  return fd < 0 ? fd : 0;
}

int Temporary::Name() {
  if (!name_.empty()) return 0;
  const int result = files_.LinkAt(fd_.get(), target_.directory.get(), copyName_);
  if (result == 0) name_ = copyName_;
  return result;
}

int Temporary::Publish(const std::string& name) { return files_.LinkAt(fd_.get(), target_.directory.get(), name); }

int Temporary::Rename() {
  const int result = files_.RenameAt(target_.directory.get(), name_, target_.name);
  if (result == 0) name_.clear();
  return result;
}

int WriteAll(FileSystem& files, int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = files.Write(fd, bytes);
    if (written < 0) return static_cast<int>(written);
    if (written == 0) return -ENOSPC;
    // A short write goes round again with the rest: if 60 of 100 bytes were taken, the next call
    // gets the last 40.
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return 0;
}

// A directory that cannot be opened for reading, or a file system that
// cannot flush directories (EINVAL), is passed over: the new content is
// already in place.
RecordWritten SyncDirectory(FileSystem& files, const Target& target) {
  const int fd = files.OpenAt(target.directory.get(), ".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return {};
  const int result = files.Sync(fd);
  files.Close(fd);
  if (result < 0 && result != -EINVAL) return FailedLate(steps::kSaveSyncDir, -result, target.label);
  return {};
}

StoreResult<std::optional<RecordWritten>> SaveAsNew(FileSystem& files, const Target& target, const RecordBytes& bytes) {
  Temporary copy(files, target);
  if (const int result = copy.Make(0666); result < 0) return FailureOf(steps::kSaveCreate, -result, target.label);
  if (const int result = WriteAll(files, copy.fd(), bytes); result < 0)
    return FailureOf(steps::kSaveWrite, -result, target.label);
  if (const int result = files.Sync(copy.fd()); result < 0) return FailureOf(steps::kSaveSync, -result, target.label);
  // A copy made under a name has two links after this; the destructor removes the temporary one
  // and target.name stays.
  if (const int result = copy.Publish(); result == -EEXIST) {
    return std::nullopt;
  } else if (result < 0) {
    return FailureOf(steps::kSaveLink, -result, target.label);
  }
  if (const int result = copy.Close(); result < 0) return FailedLate(steps::kSaveClose, -result, target.label);
  return SyncDirectory(files, target);
}

int MakeBeside(FileSystem& files, const Target& target, const std::string& name, std::span<const uint8_t> bytes) {
  Temporary copy(files, target);
  if (const int result = copy.Make(0644); result < 0) return result;
  if (const int result = WriteAll(files, copy.fd(), bytes); result < 0) return result;
  if (const int result = files.Sync(copy.fd()); result < 0) return result;
  return copy.Publish(name);
}

}  // namespace chvox
