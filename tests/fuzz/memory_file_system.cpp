#include "memory_file_system.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

namespace chvox::fuzz {
namespace {

constexpr std::string_view kDirectoryPrefix = "/bbs/";
constexpr std::string_view kDotPrefix = "./";

// The name inside the directory, empty for the directory itself.
std::string Entry(std::string_view path) {
  if (path == "." || path == MemoryFileSystem::kDirectory) return {};
  if (path.starts_with(kDirectoryPrefix)) return std::string(path.substr(kDirectoryPrefix.size()));
  if (path.starts_with(kDotPrefix)) return std::string(path.substr(kDotPrefix.size()));
  return std::string(path);
}

bool Readable(int access) { return access == O_RDONLY || access == O_RDWR; }
bool Writable(int access) { return access == O_WRONLY || access == O_RDWR; }

}  // namespace

void MemoryFileSystem::Put(const std::string& name, std::vector<uint8_t> bytes) {
  files_[name] = std::make_shared<File>(File{std::move(bytes)});
}

std::map<std::string, std::vector<uint8_t>> MemoryFileSystem::Files() const {
  std::map<std::string, std::vector<uint8_t>> contents;
  for (const auto& [name, file] : files_) contents[name] = file->bytes;
  return contents;
}

MemoryFileSystem::Descriptor* MemoryFileSystem::Find(int fd) {
  const auto found = open_.find(fd);
  return found == open_.end() ? nullptr : &found->second;
}

int MemoryFileSystem::NewDescriptor(Descriptor descriptor) {
  const int fd = nextDescriptor_++;
  open_[fd] = std::move(descriptor);
  return fd;
}

int MemoryFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  const std::string name = Entry(path);
  const int access = flags & O_ACCMODE;
  if (name.empty()) return Writable(access) ? -EISDIR : NewDescriptor({nullptr, access});
  if (flags & O_DIRECTORY) return -ENOTDIR;
  auto found = files_.find(name);
  if (found != files_.end() && (flags & O_CREAT) && (flags & O_EXCL)) return -EEXIST;
  if (found == files_.end()) {
    if (!(flags & O_CREAT)) return -ENOENT;
    found = files_.emplace(name, std::make_shared<File>(File{{}, static_cast<mode_t>(mode & ~CreationMask())})).first;
  }
  if ((flags & O_TRUNC) && Writable(access)) found->second->bytes.clear();
  return NewDescriptor({found->second, access});
}

ssize_t MemoryFileSystem::Read(int fd, std::span<uint8_t> buffer) {
  Descriptor* d = Find(fd);
  if (!d || !Readable(d->access)) return -EBADF;
  if (!d->file) return -EISDIR;
  const std::vector<uint8_t>& bytes = d->file->bytes;
  const size_t count = d->position >= bytes.size() ? 0 : std::min(buffer.size(), bytes.size() - d->position);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(d->position), count, buffer.begin());
  d->position += count;
  return static_cast<ssize_t>(count);
}

ssize_t MemoryFileSystem::Write(int fd, std::span<const uint8_t> bytes) {
  Descriptor* d = Find(fd);
  if (!d || !d->file || !Writable(d->access)) return -EBADF;
  std::vector<uint8_t>& content = d->file->bytes;
  if (content.size() < d->position + bytes.size()) content.resize(d->position + bytes.size());
  std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(d->position));
  d->position += bytes.size();
  return static_cast<ssize_t>(bytes.size());
}

int MemoryFileSystem::Sync(int fd) { return Find(fd) ? 0 : -EBADF; }

int MemoryFileSystem::Close(int fd) { return open_.erase(fd) ? 0 : -EBADF; }

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const auto found = files_.find(Entry(from));
  if (found == files_.end()) return -ENOENT;
  if (Entry(to).empty()) return -EISDIR;
  std::shared_ptr<File> file = found->second;
  files_.erase(found);
  files_[Entry(to)] = std::move(file);
  return 0;
}

int MemoryFileSystem::Unlink(const std::string& path) { return files_.erase(Entry(path)) ? 0 : -ENOENT; }

int MemoryFileSystem::MakeTemporary(std::string& pathTemplate) {
  constexpr std::string_view kXs = "XXXXXX";
  if (!std::string_view(pathTemplate).ends_with(kXs)) return -EINVAL;
  std::string path;
  do {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06u", ++temporaries_ % 1000000);
    path = pathTemplate.substr(0, pathTemplate.size() - kXs.size()) + suffix;
  } while (files_.count(Entry(path)));
  const int fd = Open(path, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) pathTemplate = path;
  return fd;
}

int MemoryFileSystem::Stat(const std::string& path, struct stat& info) {
  info = {};
  const std::string name = Entry(path);
  if (name.empty()) {
    info.st_mode = S_IFDIR | 0755;
    return 0;
  }
  const auto found = files_.find(name);
  if (found == files_.end()) return -ENOENT;
  info.st_mode = S_IFREG | found->second->mode;
  info.st_size = static_cast<off_t>(found->second->bytes.size());
  info.st_nlink = 1;
  return 0;
}

int MemoryFileSystem::ChangeMode(int fd, mode_t mode) {
  Descriptor* d = Find(fd);
  if (!d) return -EBADF;
  if (d->file) d->file->mode = mode & 07777;
  return 0;
}

int MemoryFileSystem::ChangeOwner(int fd, uid_t, gid_t) { return Find(fd) ? 0 : -EBADF; }

int MemoryFileSystem::ResolvePath(const std::string& path, std::string& resolved) {
  const std::string name = Entry(path);
  if (!name.empty() && !files_.count(name)) return -ENOENT;
  resolved = name.empty() ? std::string(kDirectory) : std::string(kDirectoryPrefix) + name;
  return 0;
}

}  // namespace chvox::fuzz
