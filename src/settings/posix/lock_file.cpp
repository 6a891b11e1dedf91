#include "settings/posix/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "posix/seam_descriptor.h"

namespace chvox {
namespace {

// The longest name a directory entry may have on the usual file systems.
constexpr size_t kNameMax = 255;
constexpr std::string_view kLockSuffix = ".lock";
// The lock a writer takes to clear a dead writer's lock file, so that two
// writers clearing the same one at once cannot remove a live writer's that
// one of them made meanwhile.
constexpr std::string_view kClearSuffix = ".clear";
// The lock file itself, then the clearing one of a writer killed while it
// cleared: a dead writer's is cleared that deep. Deeper, the operator is told.
constexpr int kClearDepth = 2;
// A lock file this program writes is one short line; more is not one of its.
constexpr size_t kContentLimit = 300;
constexpr std::string_view kHostCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-_";

std::string WithSuffix(const std::string& name, std::string_view suffix) {
  return name.substr(0, std::min(name.size(), kNameMax - suffix.size())).append(suffix);
}

// What a lock file says of its writer: "alpha 4711\n".
std::string ContentOf(const std::string& host, pid_t writer) { return host + " " + std::to_string(writer) + "\n"; }

struct Holder {
  bool present = false;  // false: the name is free again
  struct stat info {};   // st_ino 0 when the file could not be examined
  std::string host;
  pid_t writer = 0;  // 0 when the file says nothing that can be read
  std::string Describe() const {
    return writer == 0 ? std::string() : "process " + std::to_string(writer) + " on " + host;
  }
};

// One line of a host name and a process number, as ContentOf writes it;
// anything else (an empty file still being written, a file of another's
// making) names no writer.
void Parse(std::string_view text, Holder& holder) {
  if (!text.ends_with('\n')) return;
  text.remove_suffix(1);
  const size_t space = text.rfind(' ');
  if (space == std::string_view::npos) return;
  const std::string_view host = text.substr(0, space);
  const std::string_view digits = text.substr(space + 1);
  if (host.empty() || host.find_first_not_of(kHostCharacters) != std::string_view::npos) return;
  if (digits.empty() || digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return;
  pid_t writer = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), writer);
  if (error != std::errc{} || end != digits.data() + digits.size()) return;
  holder.host = host;
  holder.writer = writer;
}

Holder ReadHolder(FileSystem& files, int directory, const std::string& name) {
  Holder holder;
  // O_NONBLOCK: a pipe put in its place must not hang the writer.
  const int fd = files.OpenAt(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
  holder.present = fd != -ENOENT;
  if (fd < 0) return holder;  // there, but whose cannot be told
  const SeamDescriptor file = OwnThrough(files, fd);
  if (files.StatAt(fd, "", holder.info, AT_EMPTY_PATH) < 0 || !S_ISREG(holder.info.st_mode)) {
    holder.info.st_ino = 0;
    return holder;
  }
  std::array<uint8_t, kContentLimit> bytes{};
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = files.Read(fd, std::span(bytes).subspan(filled));
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  if (filled < bytes.size()) Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), filled), holder);
  return holder;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino != 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer of this host whose process is gone. This writer holds no lock
// file while it tries to take one, so one in its own name is a dead one's
// whose number came round again.
bool Dead(FileSystem& files, const Holder& holder) {
  if (holder.writer == 0 || holder.info.st_ino == 0 || holder.host != files.HostName()) return false;
  return holder.writer == files.ProcessId() || files.ProcessGone(holder.writer);
}

LockFileTry Take(FileSystem& files, int directory, const std::string& name, const MakeNamedFile& make, int depth);

// Removes the dead writer's lock file `name` while holding the clearing lock,
// so that no other writer clears it at the same time: under that lock, the
// name is still the dead writer's file only if it is still the same file. A
// clearing lock another holds, or that cannot be made, is passed on.
std::optional<LockFileTry> Clear(FileSystem& files, int directory, const std::string& name, const Holder& dead,
                                 const MakeNamedFile& make, int depth) {
  LockFileTry clearing = Take(files, directory, WithSuffix(name, kClearSuffix), make, depth + 1);
  if (!std::holds_alternative<LockFile>(clearing)) return clearing;
  const Holder now = ReadHolder(files, directory, name);
  if (now.present && SameFile(now.info, dead.info) && Dead(files, now)) files.UnlinkAt(directory, name);
  return std::nullopt;
}

LockFileTry Take(FileSystem& files, int directory, const std::string& name, const MakeNamedFile& make, int depth) {
  const std::string content = ContentOf(files.HostName(), files.ProcessId());
  const std::span bytes(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  // Made at once; or made on the second try, once a dead writer's is cleared
  // or another's let go; or another's.
  for (bool again = false;; again = true) {
    const int made = make(name, bytes);
    if (made == 0) {
      struct stat info {};
      if (const int result = files.StatAt(directory, name, info, AT_SYMLINK_NOFOLLOW); result < 0)
        return LockFileRefused{-result};
      return LockFile(files, directory, name, info);
    }
    if (made != -EEXIST) return LockFileRefused{-made};
    const Holder holder = ReadHolder(files, directory, name);
    if (!holder.present && !again) continue;  // let go meanwhile
    if (again || depth == kClearDepth || !Dead(files, holder)) return LockFileHeld{name, holder.Describe()};
    if (std::optional<LockFileTry> passed = Clear(files, directory, name, holder, make, depth))
      return std::move(*passed);
  }
}

}  // namespace

std::string LockFileName(const std::string& name) { return WithSuffix(name, kLockSuffix); }

LockFile::LockFile(FileSystem& files, int directory, std::string name, const struct stat& made)
    : files_(&files), directory_(directory), name_(std::move(name)), device_(made.st_dev), inode_(made.st_ino) {}

LockFile::LockFile(LockFile&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)),
      directory_(other.directory_),
      name_(std::move(other.name_)),
      device_(other.device_),
      inode_(other.inode_) {}

LockFile::~LockFile() {
  if (files_ == nullptr) return;
  struct stat now {};
  if (files_->StatAt(directory_, name_, now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == device_ && now.st_ino == inode_)
    files_->UnlinkAt(directory_, name_);
}

LockFileTry TryLockFile(FileSystem& files, int directory, const std::string& name, const MakeNamedFile& make) {
  return Take(files, directory, name, make, 0);
}

}  // namespace chvox
