/*
 * Carries out the file seam's operations with Linux system calls. Most go through Retry, which
 * repeats an interrupted call and turns a failure into -errno, so callers test the result and need
 * not read errno. Calls whose result has no size known beforehand, such as links and attributes,
 * loop until the buffer holds the whole value. The class keeps no state between calls: descriptors
 * belong to the caller, except the one ListDirectory opens and closes itself.
 */
#include "posix/posix_file_system.h"

#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <ctime>
#include <limits>
#include <memory>

#include "posix/unique_fd.h"

namespace chvox {
namespace {

// A signal that arrives during a call (the terminal's resize and break handlers)
// must not turn into a failed save, so interrupted calls are made again.
template <typename Call>
auto Retry(Call call) -> decltype(call()) {
  // Only a negative result is looked at further. A read or write that moved fewer bytes than asked
  // returns that count, so the caller has to go on with the rest.
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    if (errno != EINTR) return -errno;
  }
}

// Asks for a size, then fills a buffer of it; ERANGE means the value grew in
// between, so it is asked again.
template <typename Fill>
int ReadSized(std::vector<char>& buffer, Fill fill) {
  for (;;) {
    // A null buffer of size 0 makes the attribute calls return the size needed without copying.
    const ssize_t size = Retry([&] { return fill(nullptr, 0); });
    if (size < 0) return static_cast<int>(size);
    buffer.resize(static_cast<size_t>(size));
    const ssize_t got = Retry([&] { return fill(buffer.data(), buffer.size()); });
    if (got == -ERANGE) continue;
    if (got < 0) return static_cast<int>(got);
    // The value may have shrunk since its size was asked, so the buffer is cut to what was really
    // copied.
    buffer.resize(static_cast<size_t>(got));
    return 0;
  }
}

}  // namespace

int PosixFileSystem::OpenAt(int directory, const std::string& name, int flags, mode_t mode) {
  // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps an opened
  // terminal from becoming the controlling one. `mode` counts only when the flags create a file.
  return Retry([&] { return ::openat(directory, name.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode); });
}

ssize_t PosixFileSystem::Read(int fd, std::span<uint8_t> buffer) {
  return Retry([&] { return ::read(fd, buffer.data(), buffer.size()); });
}

ssize_t PosixFileSystem::Write(int fd, std::span<const uint8_t> bytes) {
  return Retry([&] { return ::write(fd, bytes.data(), bytes.size()); });
}

ssize_t PosixFileSystem::WriteAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  return Retry([&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
}

int PosixFileSystem::Truncate(int fd, off_t size) {
  return Retry([&] { return ::ftruncate(fd, size); });
}

int PosixFileSystem::Sync(int fd) {
  return Retry([&] { return ::fsync(fd); });
}

// Not through Retry: the number may already belong to another file when an interrupted close
// returns.
int PosixFileSystem::Close(int fd) { return SystemClose{}(fd); }

int PosixFileSystem::StatAt(int directory, const std::string& name, struct stat& info, int flags) {
  return Retry([&] { return ::fstatat(directory, name.c_str(), &info, flags); });
}

int PosixFileSystem::ReadLinkAt(int directory, const std::string& name, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t got = Retry([&] { return ::readlinkat(directory, name.c_str(), buffer.data(), buffer.size()); });
    if (got < 0) return static_cast<int>(got);
    // A full buffer may have cut the target short.
    if (static_cast<size_t>(got) < buffer.size()) {
      // readlinkat writes no closing zero byte, so the length must come from its result. `target`
      // is set only on success.
      target.assign(buffer.data(), static_cast<size_t>(got));
      return 0;
    }
    // A target of exactly 256 bytes also comes here, since it can't be told from a cut one; the
    // next try has 512.
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFileSystem::RenameAt(int directory, const std::string& from, const std::string& to) {
  // Both names are in the same directory, and an existing file called `to` is replaced in one
  // step.
  return Retry([&] { return ::renameat(directory, from.c_str(), directory, to.c_str()); });
}

int PosixFileSystem::UnlinkAt(int directory, const std::string& name) {
  // With flags of 0 a directory is refused, and a symbolic link is removed itself, not its target.
  return Retry([&] { return ::unlinkat(directory, name.c_str(), 0); });
}

int PosixFileSystem::AccessAt(int directory, const std::string& name, int mode) {
  return Retry([&] { return ::faccessat(directory, name.c_str(), mode, AT_EACCESS); });
}

int PosixFileSystem::LinkAt(int fd, int directory, const std::string& name) {
  // The unprivileged way to name an O_TMPFILE file; linking the descriptor
  // itself (AT_EMPTY_PATH) needs CAP_DAC_READ_SEARCH, so it only stands in
  // where /proc is not mounted.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open file
  // rather than that entry.
  const int result =
      Retry([&] { return ::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW); });
  if (result != -ENOENT) return result;
  return Retry([&] { return ::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH); });
}

int PosixFileSystem::ListDirectory(int directory, std::vector<std::string>& names) {
  // A fresh descriptor, because closedir closes the one it was given and reading moves its
  // position; the caller's must keep both. It also lets `directory` be kWorkingDirectory.
  const int fd = OpenAt(directory, ".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return fd;
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::fdopendir(fd));
  if (!dir) {
    // Taken before close can change errno. The descriptor is still ours to close here; once
    // fdopendir succeeds, `dir` closes it.
    const int error = -errno;
    ::close(fd);
    return error;
  }
  names.clear();
  for (;;) {
    // readdir returns null both at the end and on failure, and only a changed errno tells them
    // apart. After a failure `names` holds the entries read so far.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0 ? 0 : -errno;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
}

int PosixFileSystem::ChangeMode(int fd, mode_t mode) {
  return Retry([&] { return ::fchmod(fd, mode); });
}

int PosixFileSystem::ChangeOwner(int fd, uid_t owner, gid_t group) {
  return Retry([&] { return ::fchown(fd, owner, group); });
}

int PosixFileSystem::ListAttributes(int fd, std::vector<std::string>& names) {
  std::vector<char> buffer;
  if (const int result = ReadSized(buffer, [&](char* data, size_t size) { return ::flistxattr(fd, data, size); }))
    return result;
  names.clear();
  // The names follow each other, each ending in a zero byte.
  for (size_t at = 0; at < buffer.size();) {
    const std::string name(buffer.data() + at);
    // "user.a" and "user.b" fill 14 bytes: the first takes 6 and its zero, so the second starts at
    // 7 and the loop ends at 14.
    at += name.size() + 1;
    names.push_back(name);
  }
  return 0;
}

int PosixFileSystem::GetAttribute(int fd, const std::string& name, std::vector<uint8_t>& value) {
  std::vector<char> buffer;
  if (const int result =
          ReadSized(buffer, [&](char* data, size_t size) { return ::fgetxattr(fd, name.c_str(), data, size); }))
    return result;
  value.assign(buffer.begin(), buffer.end());
  return 0;
}

int PosixFileSystem::SetAttribute(int fd, const std::string& name, std::span<const uint8_t> value) {
  // Flags of 0 create the attribute or replace the one that is there.
  return Retry([&] { return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0); });
}

int PosixFileSystem::RemoveAttribute(int fd, const std::string& name) {
  return Retry([&] { return ::fremovexattr(fd, name.c_str()); });
}

int PosixFileSystem::TryLock(int fd) {
  // The lock belongs to this opening of the file, so a second open of it in the same process is
  // refused too.
  return Retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

int PosixFileSystem::SameFile(int fd, int directory, const std::string& name) {
  struct stat open {};
  struct stat named {};
  if (const int result = Retry([&] { return ::fstat(fd, &open); }); result < 0) return result;
  const int result = Retry([&] { return ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW); });
  if (result == -ENOENT) return 0;
  if (result < 0) return result;
  // Inode numbers repeat across file systems, so the device must match as well. While `fd` is open
  // its inode can't be given to a new file.
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino ? 1 : 0;
}

uid_t PosixFileSystem::UserId() { return ::geteuid(); }

uint64_t PosixFileSystem::FileSizeLimit() {
  rlimit limit{};
  // A limit that can't be read counts as none.
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<uint64_t>::max();
  return limit.rlim_cur;
}

pid_t PosixFileSystem::ProcessId() { return ::getpid(); }

// EPERM means the process exists but belongs to someone else, so only ESRCH counts as gone.
bool PosixFileSystem::ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

uint64_t PosixFileSystem::RandomBits() {
  uint64_t bits = 0;
  // GRND_NONBLOCK makes the call fail at once, rather than wait, while the pool is not ready.
  if (Retry([&] { return ::getrandom(&bits, sizeof bits, GRND_NONBLOCK); }) == static_cast<ssize_t>(sizeof bits))
    return bits;
  // Early in boot, before the pool is ready, or on a system without the call:
  // the clock and the process number still make a name no person picks.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds stay below 2^30, so the process number, shifted to bit 40, doesn't overlap them.
  bits = static_cast<uint64_t>(now.tv_sec) * 1'000'000'007u ^ static_cast<uint64_t>(now.tv_nsec) ^
         (static_cast<uint64_t>(::getpid()) << 40);
  // One round of splitmix64, so that neighbouring moments share no digits.
  bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9u;
  bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebu;
  // Each step of the mixing can be undone, so two different inputs never give the same result.
  return bits ^ (bits >> 31);
}

std::string PosixFileSystem::HostName() {
  // The array starts as zeros and gethostname is given one byte less, so even a name cut short
  // ends in a zero.
  std::array<char, HOST_NAME_MAX + 1> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

}  // namespace chvox
