/*
 * Answers the calls that would change a file with a negative errno and does not pass them on;
 * OpenAt is let through or refused by its flags.
 */
#include "settings/posix/read_only_files.h"

#include <fcntl.h>

#include <cerrno>

namespace chvox {

int ReadOnlyFiles::OpenAt(int directory, const std::string& name, int flags, mode_t mode) {
  // O_TMPFILE includes the bit of O_DIRECTORY, so all its bits are compared: a test for non-zero
  // would also refuse the plain opening of a directory.
  if ((flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE) return -EROFS;
  // Without O_NONBLOCK, opening a FIFO for reading waits for a writer; the
  // store refuses what it opened as not a regular file.
  if ((flags & O_PATH) != 0) return files_.OpenAt(directory, name, flags, mode);
  return files_.OpenAt(directory, name, flags | O_NONBLOCK, mode);
}

// EBADF is what a write gets on a descriptor not open for writing, here even if it was opened
// O_RDWR.
ssize_t ReadOnlyFiles::Write(int, std::span<const uint8_t>) { return -EBADF; }
ssize_t ReadOnlyFiles::WriteAt(int, std::span<const uint8_t>, off_t) { return -EBADF; }
int ReadOnlyFiles::Truncate(int, off_t) { return -EROFS; }
int ReadOnlyFiles::Sync(int) { return -EROFS; }
int ReadOnlyFiles::RenameAt(int, const std::string&, const std::string&) { return -EROFS; }
int ReadOnlyFiles::UnlinkAt(int, const std::string&) { return -EROFS; }
int ReadOnlyFiles::LinkAt(int, int, const std::string&) { return -EROFS; }
int ReadOnlyFiles::ChangeMode(int, mode_t) { return -EROFS; }
int ReadOnlyFiles::ChangeOwner(int, uid_t, gid_t) { return -EROFS; }
int ReadOnlyFiles::SetAttribute(int, const std::string&, std::span<const uint8_t>) { return -EROFS; }
int ReadOnlyFiles::RemoveAttribute(int, const std::string&) { return -EROFS; }

}  // namespace chvox
