#pragma once
// The file seam under the settings store: the POSIX calls it makes, each
// returning its result or -errno, so tests can make any step fail. Names are
// taken relative to a directory descriptor (openat and its kin), so a path
// never has to be spelt out whole: a working directory deeper than PATH_MAX
// still saves.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace chvox {

// The directory descriptor that stands for the working directory.
inline constexpr int kWorkingDirectory = AT_FDCWD;

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // openat: with O_TMPFILE, `name` is the directory that gets an unnamed file.
  virtual int OpenAt(int directory, const std::string& name, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, std::span<uint8_t> buffer) = 0;
  virtual ssize_t Write(int fd, std::span<const uint8_t> bytes) = 0;
  // pwrite: at `offset`, whatever the descriptor's position.
  virtual ssize_t WriteAt(int fd, std::span<const uint8_t> bytes, off_t offset) = 0;
  virtual int Truncate(int fd, off_t size) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Close(int fd) = 0;
  // fstatat: an empty name with AT_EMPTY_PATH examines the descriptor itself.
  virtual int StatAt(int directory, const std::string& name, struct stat& info, int flags) = 0;
  // readlinkat: EINVAL when the name is not a symbolic link.
  virtual int ReadLinkAt(int directory, const std::string& name, std::string& target) = 0;
  virtual int RenameAt(int directory, const std::string& from, const std::string& to) = 0;
  virtual int UnlinkAt(int directory, const std::string& name) = 0;
  // faccessat with the effective IDs (AT_EACCESS): 0 when this user may
  // (`mode` R_OK, W_OK, X_OK), as the system would judge an open.
  virtual int AccessAt(int directory, const std::string& name, int mode) = 0;
  // Gives a file made with O_TMPFILE a name in the directory.
  virtual int LinkAt(int fd, int directory, const std::string& name) = 0;
  // The names in the directory, "." and ".." left out.
  virtual int ListDirectory(int directory, std::vector<std::string>& names) = 0;
  virtual int ChangeMode(int fd, mode_t mode) = 0;
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group) = 0;
  // Extended attributes (ACLs among them, as system.posix_acl_access).
  virtual int ListAttributes(int fd, std::vector<std::string>& names) = 0;
  virtual int GetAttribute(int fd, const std::string& name, std::vector<uint8_t>& value) = 0;
  virtual int SetAttribute(int fd, const std::string& name, std::span<const uint8_t> value) = 0;
  virtual int RemoveAttribute(int fd, const std::string& name) = 0;
  // The writers' lock on an open file (flock, exclusive), without waiting: 0
  // once this descriptor holds it, -EWOULDBLOCK while another holds it.
  // Closing the descriptor lets go.
  virtual int TryLock(int fd) = 0;
  // 1 when `name` in `directory` (a link not followed) is the open file `fd`,
  // 0 when it names another file or none, else -errno.
  virtual int SameFile(int fd, int directory, const std::string& name) = 0;
  // The user the process acts as (its effective user ID).
  virtual uid_t UserId() = 0;
  // RLIMIT_FSIZE in bytes: a write past it stops short, then fails with EFBIG.
  virtual uint64_t FileSizeLimit() = 0;
  virtual pid_t ProcessId() = 0;
  // kill(pid, 0) gives ESRCH: no process of that number exists.
  virtual bool ProcessGone(pid_t pid) = 0;
  // Bits no other process can foresee (getrandom), for names of the
  // program's own that nobody else would pick.
  virtual uint64_t RandomBits() = 0;
  // This machine's name (gethostname), for what other hosts sharing the
  // directory may read: a lock file names its writer's host.
  virtual std::string HostName() = 0;
};

}  // namespace chvox
