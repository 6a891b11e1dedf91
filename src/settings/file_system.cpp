#include "settings/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace chvox {
namespace {

// A signal that arrives during a call (the terminal's resize and break handlers)
// must not turn into a failed save, so interrupted calls are made again.
template <typename Call>
auto Retry(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    if (errno != EINTR) return -errno;
  }
}

}  // namespace

int PosixFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  return Retry([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode); });
}

ssize_t PosixFileSystem::Read(int fd, std::span<uint8_t> buffer) {
  return Retry([&] { return ::read(fd, buffer.data(), buffer.size()); });
}

ssize_t PosixFileSystem::Write(int fd, std::span<const uint8_t> bytes) {
  return Retry([&] { return ::write(fd, bytes.data(), bytes.size()); });
}

int PosixFileSystem::Sync(int fd) {
  return Retry([&] { return ::fsync(fd); });
}

int PosixFileSystem::Close(int fd) {
  // Linux releases the descriptor even when close is interrupted; closing it
  // again could close a descriptor opened meanwhile, so EINTR counts as done.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return -errno;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return Retry([&] { return ::rename(from.c_str(), to.c_str()); });
}

int PosixFileSystem::Unlink(const std::string& path) {
  return Retry([&] { return ::unlink(path.c_str()); });
}

int PosixFileSystem::MakeTemporary(std::string& pathTemplate) {
  std::vector<char> buffer(pathTemplate.begin(), pathTemplate.end());
  buffer.push_back('\0');
  const int fd = Retry([&] { return ::mkostemp(buffer.data(), O_CLOEXEC); });
  if (fd >= 0) pathTemplate.assign(buffer.data());
  return fd;
}

int PosixFileSystem::Stat(const std::string& path, struct stat& info) {
  return Retry([&] { return ::stat(path.c_str(), &info); });
}

int PosixFileSystem::ChangeMode(int fd, mode_t mode) {
  return Retry([&] { return ::fchmod(fd, mode); });
}

int PosixFileSystem::ChangeOwner(int fd, uid_t owner, gid_t group) {
  return Retry([&] { return ::fchown(fd, owner, group); });
}

int PosixFileSystem::ResolvePath(const std::string& path, std::string& resolved) {
  const std::unique_ptr<char, decltype(&std::free)> result(::realpath(path.c_str(), nullptr), &std::free);
  if (!result) return -errno;
  resolved.assign(result.get());
  return 0;
}

mode_t PosixFileSystem::CreationMask() {
  // The only way to read the umask is to set it; the program has one thread,
  // so nothing can create a file in between.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace chvox
