#include "settings/posix/opened_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <span>

#include "settings/store/store_steps.h"

namespace chvox {
namespace {

// A pipe, a socket or a device: refused whether or not it opened, since a
// pipe or a device would block the start or feed it endless bytes, and a
// socket does not open at all (ENXIO).
bool IsOtherThanFileOrDirectory(const struct stat& info) { return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode); }

// The number of bytes read (short only at the end of the file) or -errno.
ssize_t ReadRecord(FileSystem& files, int fd, RecordBytes& bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = files.Read(fd, std::span(bytes).subspan(filled));
    if (got < 0) return got;
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}

}  // namespace

StoreResult<std::optional<Existing>> OpenExisting(FileSystem& files, const Target& target) {
  // O_NONBLOCK: a pipe put there meanwhile must not hang the save.
  const int fd = files.OpenAt(target.directory.get(), target.name, O_RDWR | O_NOFOLLOW | O_NONBLOCK, 0);
  if (fd == -ENOENT) return std::nullopt;  // gone during the run: it is made anew
  if (fd < 0) {
    if (struct stat info{}; files.StatAt(target.directory.get(), target.name, info, AT_SYMLINK_NOFOLLOW) == 0 &&
                            IsOtherThanFileOrDirectory(info))
      return Refusal(steps::kSaveCheck, kNotRegular, target.label);
    return FailureOf(steps::kSaveCheck, -fd, target.label);
  }
  Existing old{OwnThrough(files, fd)};
  if (const int result = files.StatAt(fd, "", old.info, AT_EMPTY_PATH); result < 0)
    return FailureOf(steps::kSaveStat, -result, target.label);
  if (!S_ISREG(old.info.st_mode)) return Refusal(steps::kSaveCheck, kNotRegular, target.label);
  return old;
}

StoreResult<SettingsFile> ReadExisting(FileSystem& files, const Target& target, const Existing& old) {
  SettingsFile now;
  now.exists = true;
  now.size = static_cast<uint64_t>(old.info.st_size);
  const ssize_t got = ReadRecord(files, old.fd.get(), now.bytes);
  if (got < 0) return FailureOf(steps::kSaveRead, static_cast<int>(-got), target.label);
  now.length = static_cast<size_t>(got);
  return now;
}

StoreResult<bool> StillNamed(FileSystem& files, const Target& target, const Existing& old) {
  const int same = files.SameFile(old.fd.get(), target.directory.get(), target.name);
  if (same < 0) return FailureOf(steps::kSaveStat, -same, target.label);
  return same == 1;
}

StoreResult<std::optional<Existing>> OpenForOneRead(FileSystem& files, const Target& at, ReadFor reader,
                                                    int& openError) {
  const bool load = reader == ReadFor::kLoad;
  const IoStep& open = load ? steps::kLoadOpen : steps::kReadOpen;
  const int directory = at.directory.get();
  for (;;) {
    // A read opens without waiting: a FIFO in the file's place would wait for
    // a writer, and is refused below as soon as it is open.
    const int fd = files.OpenAt(directory, at.name, load ? O_RDWR | O_NOFOLLOW : O_RDONLY | O_NONBLOCK, 0);
    if (fd >= 0) {
      Existing file{OwnThrough(files, fd)};
      if (files.StatAt(fd, "", file.info, AT_EMPTY_PATH) == 0 && !S_ISREG(file.info.st_mode))
        return Refusal(open, kNotRegular, at.label);
      return file;
    }
    struct stat info {};
    const int found = files.StatAt(directory, at.name, info, load ? AT_SYMLINK_NOFOLLOW : 0);
    if (found == 0 && IsOtherThanFileOrDirectory(info)) return Refusal(open, kNotRegular, at.label);
    openError = -fd;
    if (!load && fd == -ENOENT) return std::nullopt;
    // It exists (a directory, a read-only file): the open's reason is the one
    // to fix. Missing to open but there now: made at that instant, so opened again.
    if (!load || (found == 0 && fd != -ENOENT)) return FailureOf(open, -fd, at.label);
    if (found != 0) return std::nullopt;
  }
}

SettingsFile ReadOnce(FileSystem& files, int fd, uint64_t size) {
  SettingsFile file;
  file.exists = true;
  file.size = size;
  const ssize_t got = ReadRecord(files, fd, file.bytes);
  file.length = got < 0 ? 0 : static_cast<size_t>(got);
  if (got < 0) {
    file.bytes = {};
    file.readReason = std::strerror(static_cast<int>(-got));
  }
  return file;
}

}  // namespace chvox
