#include "settings/faulty_file_system.h"

#include <fcntl.h>

namespace chvox::test {

bool FaultyFileSystem::Fails(CallKind kind) {
  const int count = ++calls_[static_cast<size_t>(kind)];
  if (kind != fault_.kind || count != fault_.nth) return false;
  fired_ = true;
  return true;
}

int FaultyFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  if (Fails((flags & O_CREAT) != 0 ? CallKind::kCreate : CallKind::kOpen)) return -fault_.error;
  return real_.Open(path, flags, mode);
}

ssize_t FaultyFileSystem::Read(int fd, std::span<uint8_t> buffer) {
  if (Fails(CallKind::kRead)) return -fault_.error;
  return real_.Read(fd, buffer);
}

ssize_t FaultyFileSystem::Write(int fd, std::span<const uint8_t> bytes) {
  if (laterWriteError_ != 0) return -laterWriteError_;
  const bool fails = Fails(CallKind::kWrite);
  // A short write is a write call too: both kinds count every write.
  if (fault_.kind == CallKind::kShortWrite && calls_[static_cast<size_t>(CallKind::kWrite)] == fault_.nth) {
    fired_ = true;
    laterWriteError_ = fault_.error;
    return real_.Write(fd, bytes.first(bytes.size() / 2));
  }
  if (fails) return -fault_.error;
  return real_.Write(fd, bytes);
}

int FaultyFileSystem::Sync(int fd) {
  if (Fails(CallKind::kSync)) return -fault_.error;
  return real_.Sync(fd);
}

int FaultyFileSystem::Close(int fd) {
  const bool fails = Fails(CallKind::kClose);
  const int result = real_.Close(fd);
  return fails ? -fault_.error : result;
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Fails(CallKind::kRename)) return -fault_.error;
  return real_.Rename(from, to);
}

int FaultyFileSystem::MakeTemporary(std::string& pathTemplate) {
  if (Fails(CallKind::kCreate)) return -fault_.error;
  return real_.MakeTemporary(pathTemplate);
}

int FaultyFileSystem::Stat(const std::string& path, struct stat& info) {
  if (Fails(CallKind::kStat)) return -fault_.error;
  return real_.Stat(path, info);
}

int FaultyFileSystem::ChangeMode(int fd, mode_t mode) {
  if (Fails(CallKind::kChangeMode)) return -fault_.error;
  return real_.ChangeMode(fd, mode);
}

int FaultyFileSystem::ChangeOwner(int fd, uid_t owner, gid_t group) {
  if (Fails(CallKind::kChangeOwner)) return -fault_.error;
  return real_.ChangeOwner(fd, owner, group);
}

int FaultyFileSystem::ResolvePath(const std::string& path, std::string& resolved) {
  if (Fails(CallKind::kResolve)) return -fault_.error;
  return real_.ResolvePath(path, resolved);
}

}  // namespace chvox::test
