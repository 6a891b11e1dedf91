/*
 * Answers file system calls from two maps in memory. files_ holds a shared File under each name,
 * and open_ holds what a descriptor number stands for: the File, its access and its position.
 * OpenAt turns a path into a name through Entry and hands out a descriptor, which later calls look
 * up with Find or FindFile. Failures are returned as negative errno values. Put and Files reach
 * the directory without a descriptor.
 */
#include "memory_file_system.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace chvox::fuzz {
namespace {

constexpr std::string_view kDirectoryPrefix = "/bbs/";
constexpr std::string_view kDotPrefix = "./";

// The name inside the directory, empty for the directory itself. Every
// directory descriptor is the one directory, so it plays no part.
std::string Entry(std::string_view path) {
  // "/bbs/CHVOX.CFG", "./CHVOX.CFG" and "CHVOX.CFG" must all yield the same key, or one file would
  // appear under several names.
  if (path == "." || path == MemoryFileSystem::kDirectory) return {};
  if (path.starts_with(kDirectoryPrefix)) return std::string(path.substr(kDirectoryPrefix.size()));
  if (path.starts_with(kDotPrefix)) return std::string(path.substr(kDotPrefix.size()));
  return std::string(path);
}

// Compared whole, not tested as bits: O_RDONLY is 0 on Linux. The caller masks the flags with
// O_ACCMODE first.
bool Readable(int access) { return access == O_RDONLY || access == O_RDWR; }
bool Writable(int access) { return access == O_WRONLY || access == O_RDWR; }

}  // namespace

void MemoryFileSystem::Put(const std::string& name, std::vector<uint8_t> bytes) {
  auto file = std::make_shared<File>();
  file->bytes = std::move(bytes);
  // A new File replaces the entry, so a descriptor open on the old one keeps the old bytes.
  files_[name] = std::move(file);
}

std::map<std::string, std::vector<uint8_t>> MemoryFileSystem::Files() const {
  std::map<std::string, std::vector<uint8_t>> contents;
  // Copies the bytes, so later writes don't alter the result. A File without a name is not
  // included.
  for (const auto& [name, file] : files_) contents[name] = file->bytes;
  return contents;
}

MemoryFileSystem::Descriptor* MemoryFileSystem::Find(int fd) {
  const auto found = open_.find(fd);
  // The pointer stays valid while other descriptors come and go, since map nodes don't move, but
  // not past Close of this one.
  return found == open_.end() ? nullptr : &found->second;
}

MemoryFileSystem::File* MemoryFileSystem::FindFile(int fd) {
  Descriptor* d = Find(fd);
  // Null means either an unknown descriptor or the directory; a caller that must tell them apart
  // asks Find as well.
  return d ? d->file.get() : nullptr;
}

int MemoryFileSystem::NewDescriptor(Descriptor descriptor) {
  // Numbers only count up, so a closed descriptor keeps failing with EBADF instead of reaching a
  // file opened later.
  const int fd = nextDescriptor_++;
  open_[fd] = std::move(descriptor);
  return fd;
}

int MemoryFileSystem::OpenAt(int, const std::string& path, int flags, mode_t mode) {
  const std::string name = Entry(path);
  const int access = flags & O_ACCMODE;
  const auto newFile = [&] {
    auto file = std::make_shared<File>();
    // A requested mode of 0666 becomes 0644.
    file->mode = static_cast<mode_t>(mode & ~kCreationMask);
    return file;
  };
  // On Linux O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared, and before the
  // O_DIRECTORY test below. The new File has no name and lives by its descriptor until LinkAt
  // names it.
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    if (!name.empty()) return files_.count(name) ? -ENOTDIR : -ENOENT;
    return Writable(access) ? NewDescriptor({newFile(), access}) : -EINVAL;
  }
  if (name.empty()) return Writable(access) ? -EISDIR : NewDescriptor({nullptr, access});
  if (flags & O_DIRECTORY) return files_.count(name) ? -ENOTDIR : -ENOENT;
  auto found = files_.find(name);
  if (found != files_.end() && (flags & O_CREAT) && (flags & O_EXCL)) return -EEXIST;
  if (found == files_.end()) {
    if (!(flags & O_CREAT)) return -ENOENT;
    found = files_.emplace(name, newFile()).first;
  }
  // Clears the shared File, so every other descriptor and name of it sees the empty content too.
  if ((flags & O_TRUNC) && Writable(access)) found->second->bytes.clear();
  return NewDescriptor({found->second, access});
}

ssize_t MemoryFileSystem::Read(int fd, std::span<uint8_t> buffer) {
  Descriptor* d = Find(fd);
  if (!d || !Readable(d->access)) return -EBADF;
  if (!d->file) return -EISDIR;
  const std::vector<uint8_t>& bytes = d->file->bytes;
  // At the end the count is 0. With 343 bytes, position 300 and a buffer of 100, it is 43.
  // Comparing first keeps the unsigned subtraction from wrapping.
  const size_t count = d->position >= bytes.size() ? 0 : std::min(buffer.size(), bytes.size() - d->position);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(d->position), count, buffer.begin());
  d->position += count;
  return static_cast<ssize_t>(count);
}

ssize_t MemoryFileSystem::Store(File& file, std::span<const uint8_t> bytes, size_t offset) {
  std::vector<uint8_t>& content = file.bytes;
  // Grows but never shrinks, filling a gap with zeros: 2 bytes at offset 10 of a 4-byte file make
  // 12 bytes, with zeros at 4 to 9.
  if (content.size() < offset + bytes.size()) content.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(offset));
  return static_cast<ssize_t>(bytes.size());
}

ssize_t MemoryFileSystem::Write(int fd, std::span<const uint8_t> bytes) {
  Descriptor* d = Find(fd);
  if (!d || !d->file || !Writable(d->access)) return -EBADF;
  const ssize_t written = Store(*d->file, bytes, d->position);
  d->position += bytes.size();
  return written;
}

ssize_t MemoryFileSystem::WriteAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  Descriptor* d = Find(fd);
  if (!d || !d->file || !Writable(d->access) || offset < 0) return -EBADF;
  // Leaves the position alone, so the next Write continues where the last one ended.
  return Store(*d->file, bytes, static_cast<size_t>(offset));
}

int MemoryFileSystem::Truncate(int fd, off_t size) {
  Descriptor* d = Find(fd);
  if (!d || !d->file || !Writable(d->access) || size < 0) return -EBADF;
  // Growth adds zeros; positions of open descriptors do not move.
  d->file->bytes.resize(static_cast<size_t>(size));
  return 0;
}

int MemoryFileSystem::Sync(int fd) { return Find(fd) ? 0 : -EBADF; }

// Drops this descriptor's share of the File, which is freed once no name or other descriptor holds
// it.
int MemoryFileSystem::Close(int fd) { return open_.erase(fd) ? 0 : -EBADF; }

int MemoryFileSystem::StatAt(int directory, const std::string& path, struct stat& info, int flags) {
  info = {};
  std::shared_ptr<File> file;
  // The one case here in which the directory argument matters: the descriptor itself is examined,
  // even if its File has no name.
  if (path.empty() && (flags & AT_EMPTY_PATH)) {
    Descriptor* d = Find(directory);
    if (!d) return -EBADF;
    file = d->file;
  } else if (const std::string name = Entry(path); !name.empty()) {
    const auto found = files_.find(name);
    if (found == files_.end()) return -ENOENT;
    file = found->second;
  }
  if (!file) {
    info.st_mode = S_IFDIR | 0755;
    return 0;
  }
  info.st_mode = S_IFREG | file->mode;
  info.st_uid = file->owner;
  info.st_gid = file->group;
  info.st_size = static_cast<off_t>(file->bytes.size());
  // Counts the names that share this File: 0 for an O_TMPFILE file or an unlinked one, 1 after its
  // first LinkAt.
  info.st_nlink = static_cast<nlink_t>(
      std::count_if(files_.begin(), files_.end(), [&](const auto& entry) { return entry.second == file; }));
  return 0;
}

int MemoryFileSystem::ReadLinkAt(int, const std::string& path, std::string&) {
  const std::string name = Entry(path);
  // There are no symbolic links, so whatever exists gives EINVAL, as readlink does for a non-link.
  return name.empty() || files_.count(name) ? -EINVAL : -ENOENT;
}

int MemoryFileSystem::RenameAt(int, const std::string& from, const std::string& to) {
  const auto found = files_.find(Entry(from));
  if (found == files_.end()) return -ENOENT;
  if (Entry(to).empty()) return -EISDIR;
  // Held here across the erase. Erasing before inserting also lets a rename onto the same name
  // keep its file.
  std::shared_ptr<File> file = found->second;
  files_.erase(found);
  files_[Entry(to)] = std::move(file);
  return 0;
}

int MemoryFileSystem::UnlinkAt(int, const std::string& path) { return files_.erase(Entry(path)) ? 0 : -ENOENT; }

int MemoryFileSystem::LinkAt(int fd, int, const std::string& path) {
  Descriptor* d = Find(fd);
  if (!d || !d->file) return -EBADF;
  const std::string name = Entry(path);
  // Unlike RenameAt, a link never replaces an existing name.
  if (name.empty() || files_.count(name)) return -EEXIST;
  files_[name] = d->file;
  return 0;
}

int MemoryFileSystem::SameFile(int fd, int, const std::string& path) {
  Descriptor* d = Find(fd);
  if (!d) return -EBADF;
  const auto found = files_.find(Entry(path));
  // Compares identity, not content: a name that now leads to another File gives 0, as does a
  // missing name.
  return found != files_.end() && found->second == d->file ? 1 : 0;
}

int MemoryFileSystem::ListDirectory(int, std::vector<std::string>& names) {
  names.clear();
  for (const auto& [name, file] : files_) names.push_back(name);
  return 0;
}

int MemoryFileSystem::ChangeMode(int fd, mode_t mode) {
  Descriptor* d = Find(fd);
  if (!d) return -EBADF;
  // StatAt adds the file type, so only permission and special bits are kept. On the directory the
  // call succeeds without effect.
  if (d->file) d->file->mode = mode & 07777;
  return 0;
}

int MemoryFileSystem::ChangeOwner(int fd, uid_t owner, gid_t group) {
  File* file = FindFile(fd);
  if (!file) return Find(fd) ? 0 : -EBADF;
  file->owner = owner;
  file->group = group;
  return 0;
}

int MemoryFileSystem::ListAttributes(int fd, std::vector<std::string>& names) {
  File* file = FindFile(fd);
  if (!file) return -EBADF;
  names.clear();
  for (const auto& [name, value] : file->attributes) names.push_back(name);
  return 0;
}

int MemoryFileSystem::GetAttribute(int fd, const std::string& name, std::vector<uint8_t>& value) {
  File* file = FindFile(fd);
  if (!file) return -EBADF;
  const auto found = file->attributes.find(name);
  // The caller's value is left as it was.
  if (found == file->attributes.end()) return -ENODATA;
  value = found->second;
  return 0;
}

int MemoryFileSystem::SetAttribute(int fd, const std::string& name, std::span<const uint8_t> value) {
  File* file = FindFile(fd);
  if (!file) return -EBADF;
  file->attributes[name].assign(value.begin(), value.end());
  return 0;
}

int MemoryFileSystem::RemoveAttribute(int fd, const std::string& name) {
  File* file = FindFile(fd);
  if (!file) return -EBADF;
  return file->attributes.erase(name) ? 0 : -ENODATA;
}

}  // namespace chvox::fuzz
