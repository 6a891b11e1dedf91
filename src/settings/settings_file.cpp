#include "settings/settings_file.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "settings/fatal_io_error.h"

namespace chvox {
namespace {

constexpr auto kRead = IoDirection::kRead;
constexpr auto kWrite = IoDirection::kWrite;

constexpr IoStep kLoadOpen{"LoadSettings.open", kRead, "cannot open for reading and writing"};
constexpr IoStep kLoadCreate{"LoadSettings.create", kWrite, "cannot create"};
constexpr IoStep kLoadWrite{"LoadSettings.write", kWrite, "cannot write the first-run settings"};
constexpr IoStep kLoadCloseNew{"LoadSettings.closeNew", kWrite, "cannot close after writing the first-run settings"};
constexpr IoStep kLoadReopen{"LoadSettings.reopen", kRead, "cannot open again for reading and writing"};
constexpr IoStep kLoadClose{"LoadSettings.close", kWrite, "cannot close"};

constexpr IoStep kSaveResolve{"SaveSettings.resolve", kRead, "cannot follow the path"};
constexpr IoStep kSaveStat{"SaveSettings.stat", kRead, "cannot examine"};
constexpr IoStep kSaveCheck{"SaveSettings.check", kWrite, "may not be replaced"};
constexpr IoStep kSaveCreate{"SaveSettings.create", kWrite, "cannot create the new copy in its directory"};
constexpr IoStep kSaveOwner{"SaveSettings.owner", kWrite, "cannot give the new copy the file's owner"};
constexpr IoStep kSaveMode{"SaveSettings.mode", kWrite, "cannot give the new copy the file's permissions"};
constexpr IoStep kSaveWrite{"SaveSettings.write", kWrite, "cannot write"};
constexpr IoStep kSaveSync{"SaveSettings.sync", kWrite, "cannot flush to disk"};
constexpr IoStep kSaveClose{"SaveSettings.close", kWrite, "cannot close"};
constexpr IoStep kSaveRename{"SaveSettings.rename", kWrite, "cannot replace"};
constexpr IoStep kSaveSyncDir{"SaveSettings.syncDir", kWrite, "cannot flush its directory to disk"};

constexpr int kAccessDenied = 5;
constexpr std::string_view kNotRegular = "not a regular file";
constexpr std::string_view kDanglingLink = "a symbolic link to a file that does not exist";

// 0 or -errno. A write that makes no progress on a disk file means it is full.
int WriteAll(FileSystem& files, int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = files.Write(fd, bytes);
    if (written < 0) return static_cast<int>(written);
    if (written == 0) return -ENOSPC;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return 0;
}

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

// The first run: the file did not open, so it is made anew with the first-run
// defaults. Exclusive creation never truncates a file that exists but could
// not be opened; and a file this run created is removed again when the run
// cannot finish making it, so a failed start leaves the directory as it was.
int CreateWithFirstRunDefaults(FileSystem& files, const std::string& name, int openError) {
  int fd = files.Open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    // It exists (a directory, a read-only file): the open's reason is the one
    // to fix. Missing to open yet there to create is a dangling symbolic link,
    // which exclusive creation does not follow; it is left alone.
    if (fd == -EEXIST && openError != ENOENT) FatalIoError(kLoadOpen, openError, name);
    if (struct stat info{}; fd == -EEXIST && files.Stat(name, info) == -ENOENT)
      FatalIoError(kLoadCreate, kAccessDenied, kDanglingLink, name);
    FatalIoError(kLoadCreate, -fd, name);
  }
  SettingsRecord record;
  ApplyFirstRunDefaults(record);
  const RecordBytes bytes = EncodeRecord(record);
  if (const int result = WriteAll(files, fd, bytes); result < 0) {
    files.Close(fd);
    files.Unlink(name);
    FatalIoError(kLoadWrite, -result, name);
  }
  if (const int result = files.Close(fd); result < 0) {
    files.Unlink(name);
    FatalIoError(kLoadCloseNew, -result, name);
  }
  fd = files.Open(name, O_RDWR, 0);
  if (fd < 0) {
    files.Unlink(name);
    FatalIoError(kLoadReopen, -fd, name);
  }
  return fd;
}

// Flushes the rename itself. A directory that cannot be opened for reading, or
// a file system that cannot flush directories (EINVAL), is passed over: the
// new content is already in place.
void SyncDirectory(FileSystem& files, const std::string& directory, std::string_view label) {
  const int fd = files.Open(directory, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  const int result = files.Sync(fd);
  files.Close(fd);
  if (result < 0 && result != -EINVAL) FatalIoError(kSaveSyncDir, -result, label);
}

// A change of owner clears set-user-ID and set-group-ID, which the mode given
// next restores. Where the owner may not be given away the group may still
// be; an ID the system cannot map (EINVAL) is passed over like EPERM.
int GiveOwner(FileSystem& files, int fd, const struct stat& old) {
  int result = files.ChangeOwner(fd, old.st_uid, old.st_gid);
  if (result == -EPERM || result == -EINVAL) result = files.ChangeOwner(fd, static_cast<uid_t>(-1), old.st_gid);
  return result == -EPERM || result == -EINVAL ? 0 : result;
}

}  // namespace

SettingsFile ReadSettingsFile(FileSystem& files, const std::string& path, bool create) {
  SettingsFile file;
  int fd = files.Open(path, O_RDWR, 0);
  if (fd < 0 && !create) {
    if (fd == -ENOENT) return file;
    FatalIoError(kLoadOpen, -fd, path);
  }
  struct stat info {};
  if (fd < 0) {
    fd = CreateWithFirstRunDefaults(files, path, -fd);
    file.created = true;
    file.size = kRecordSize;
  } else if (files.Stat(path, info) == 0 && !S_ISREG(info.st_mode)) {
    // A pipe or a device would block the start or feed it endless bytes.
    files.Close(fd);
    FatalIoError(kLoadOpen, kAccessDenied, kNotRegular, path);
  } else {
    file.size = static_cast<uint64_t>(info.st_size);
  }
  file.exists = true;
  const ssize_t got = ReadRecord(files, fd, file.bytes);
  file.length = got < 0 ? 0 : static_cast<size_t>(got);
  if (got < 0) file.bytes = {};
  if (const int result = files.Close(fd); result < 0) FatalIoError(kLoadClose, -result, path);
  return file;
}

void WriteSettingsFile(FileSystem& files, const std::string& path, const RecordBytes& bytes) {
  // A symbolic link stays a link: the file it ends in gets the new content.
  std::string target = path;
  std::string label = target;
  if (std::string resolved; const int result = files.ResolvePath(target, resolved)) {
    // ENOENT: the file went away during the run (or is a dangling link); it is made anew.
    if (result != -ENOENT) FatalIoError(kSaveResolve, -result, label);
  } else {
    target = resolved;
    label += " (" + resolved + ")";
  }

  struct stat old {};
  bool exists = false;
  if (const int result = files.Stat(target, old); result == 0) {
    exists = true;
  } else if (result != -ENOENT) {
    FatalIoError(kSaveStat, -result, label);
  }
  if (exists) {
    if (S_ISDIR(old.st_mode)) FatalIoError(kSaveCheck, EISDIR, label);
    if (!S_ISREG(old.st_mode)) FatalIoError(kSaveCheck, kAccessDenied, kNotRegular, label);
    // A rename would replace a file the user may not write; opening it for
    // writing (without truncating) asks the system whether that is allowed.
    const int probe = files.Open(target, O_WRONLY, 0);
    if (probe >= 0) {
      files.Close(probe);  // never written, so nothing can be lost here
    } else if (probe == -ENOENT) {
      exists = false;
    } else {
      FatalIoError(kSaveCheck, -probe, label);
    }
  }

  const size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = (directory == "/" ? "" : directory) + "/" + base + ".XXXXXX";
  int fd = files.MakeTemporary(temporary);
  if (fd < 0) FatalIoError(kSaveCreate, -fd, label);

  // Every failure from here on removes the new copy; the old file is untouched.
  const auto fail = [&](const IoStep& step, int result) {
    if (fd >= 0) files.Close(fd);
    files.Unlink(temporary);
    FatalIoError(step, -result, label);
  };
  if (const int result = WriteAll(files, fd, bytes); result < 0) fail(kSaveWrite, result);
  // Owner and mode after the write, which would clear set-user-ID for an
  // ordinary user; and before the flush, so that it covers them too.
  if (exists) {
    if (const int result = GiveOwner(files, fd, old); result < 0) fail(kSaveOwner, result);
  }
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~files.CreationMask());
  if (const int result = files.ChangeMode(fd, mode); result < 0) fail(kSaveMode, result);
  if (const int result = files.Sync(fd); result < 0) fail(kSaveSync, result);
  const int closed = files.Close(fd);
  fd = -1;
  if (closed < 0) fail(kSaveClose, closed);
  if (const int result = files.Rename(temporary, target); result < 0) fail(kSaveRename, result);
  SyncDirectory(files, directory, label);
}

}  // namespace chvox
