/*
 * Passes calls on to the real file system, but counts them by kind and lets the planned one fail.
 * A counted method asks Fails first, which advances the counter, and returns the negative errno
 * when its turn has come; otherwise the real call runs. Held then reads the same counter to run a
 * waiting action after opens, reads, locks and renames. Writes share FaultyWrite, and StatAt
 * passes its result through Disguise.
 */
#include "settings/faulty_file_system.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace chvox::test {

// The shared directory is looked up once and later recognised by device and inode, so any path or
// descriptor leading to it matches. One that cannot be examined throws here, before a test runs
// without its disguise.
FaultyFileSystem::FaultyFileSystem(Fault fault, Traits traits) : fault_(fault), traits_(traits) {
  if (traits_.sharedDirectory != nullptr && stat(traits_.sharedDirectory, &shared_) != 0)
    throw std::runtime_error(std::string("no shared directory ") + traits_.sharedDirectory);
}

bool FaultyFileSystem::IsShared(const struct stat& info) const {
  return traits_.sharedDirectory != nullptr && info.st_dev == shared_.st_dev && info.st_ino == shared_.st_ino;
}

void FaultyFileSystem::Disguise(int directory, const std::string& name, struct stat& info, int flags) {
  if (IsShared(info)) info.st_mode |= S_ISVTX | S_IWOTH;
  // Only a link examined itself, by a plain name inside `directory`, gets another owner. With a
  // slash in the name, `directory` need not be the one that holds the link.
  if (!S_ISLNK(info.st_mode) || (flags & AT_SYMLINK_NOFOLLOW) == 0 || name.find('/') != std::string::npos) return;
  struct stat holder {};
  // The empty path examines `directory` itself. Asking real_ keeps this extra call out of the
  // counters and leaves the holder's owner undisguised.
  if (real_.StatAt(directory, "", holder, AT_EMPTY_PATH) != 0 || !IsShared(holder)) return;
  // Neither the user's nor the directory owner's.
  info.st_uid = std::max({real_.UserId(), holder.st_uid}) + 1;
  // One more than the larger id equals neither: user 1000 in a directory of owner 0 sees a link
  // owned by 1001.
  fired_ = true;
}

// Each call counts, failing or not, and the match is exact: with nth 2 the first call passes, the
// second fails and the third passes again.
bool FaultyFileSystem::Fails(CallKind kind) {
  const int count = ++calls_[static_cast<size_t>(kind)];
  if (kind != fault_.kind || count != fault_.nth) return false;
  fired_ = true;
  return true;
}

void FaultyFileSystem::Held(CallKind kind) {
  if (!holdAction_ || kind != hold_.kind || calls_[static_cast<size_t>(kind)] != hold_.nth) return;
  const std::function<void()> action = std::move(holdAction_);
  // Cleared before the action runs, so calls the action makes through this same object cannot
  // start it again.
  holdAction_ = nullptr;
  action();
}

int FaultyFileSystem::OpenAt(int directory, const std::string& name, int flags, mode_t mode) {
  // O_TMPFILE includes the O_DIRECTORY bit on Linux, so the whole mask is compared; a plain
  // directory open would pass a non-zero test.
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  if (unnamed && !traits_.unnamedFiles) return -EOPNOTSUPP;
  const CallKind kind = unnamed || (flags & O_CREAT) != 0 ? CallKind::kCreate : CallKind::kOpen;
  if (Fails(kind)) return -fault_.error;
  const int result = real_.OpenAt(directory, name, flags, mode);
  Held(kind);
  return result;
}

ssize_t FaultyFileSystem::Read(int fd, std::span<uint8_t> buffer) {
  if (Fails(CallKind::kRead)) return -fault_.error;
  const ssize_t result = real_.Read(fd, buffer);
  Held(CallKind::kRead);
  return result;
}

int FaultyFileSystem::TryLock(int fd) {
  if (Fails(CallKind::kLock)) return -fault_.error;
  // Without locks the call is still counted, so a planned lock fault takes precedence over ENOLCK.
  const int result = traits_.locks ? real_.TryLock(fd) : -ENOLCK;
  Held(CallKind::kLock);
  return result;
}

ssize_t FaultyFileSystem::FaultyWrite(std::span<const uint8_t> bytes,
                                      const std::function<ssize_t(std::span<const uint8_t>)>& store) {
  // After a short write the error stays: later writes fail here, before they are counted.
  if (laterWriteError_ != 0) return -laterWriteError_;
  const bool fails = Fails(CallKind::kWrite);
  // A short write is a write call too: both kinds count every write.
  if (fault_.kind == CallKind::kShortWrite && calls_[static_cast<size_t>(CallKind::kWrite)] == fault_.nth) {
    // Half is rounded down, so 5 bytes store 2. The caller gets the short count as a success and
    // meets the error only when it writes the rest.
    fired_ = true;
    laterWriteError_ = fault_.error;
    return store(bytes.first(bytes.size() / 2));
  }
  if (fails) return -fault_.error;
  return store(bytes);
}

ssize_t FaultyFileSystem::Write(int fd, std::span<const uint8_t> bytes) {
  return FaultyWrite(bytes, [&](std::span<const uint8_t> part) { return real_.Write(fd, part); });
}

ssize_t FaultyFileSystem::WriteAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  return FaultyWrite(bytes, [&](std::span<const uint8_t> part) { return real_.WriteAt(fd, part, offset); });
}

int FaultyFileSystem::Truncate(int fd, off_t size) {
  if (Fails(CallKind::kTruncate)) return -fault_.error;
  return real_.Truncate(fd, size);
}

int FaultyFileSystem::Sync(int fd) {
  if (Fails(CallKind::kSync)) return -fault_.error;
  return real_.Sync(fd);
}

int FaultyFileSystem::Close(int fd) {
  const bool fails = Fails(CallKind::kClose);
  // Closed even when a failure is planned, or the descriptor would leak.
  const int result = real_.Close(fd);
  return fails ? -fault_.error : result;
}

int FaultyFileSystem::StatAt(int directory, const std::string& name, struct stat& info, int flags) {
  if (Fails(CallKind::kStat)) return -fault_.error;
  const int result = real_.StatAt(directory, name, info, flags);
  // `info` is filled only on success, so a failed stat has nothing to disguise.
  if (result == 0) Disguise(directory, name, info, flags);
  return result;
}

int FaultyFileSystem::ReadLinkAt(int directory, const std::string& name, std::string& target) {
  if (Fails(CallKind::kReadLink)) return -fault_.error;
  return real_.ReadLinkAt(directory, name, target);
}

int FaultyFileSystem::RenameAt(int directory, const std::string& from, const std::string& to) {
  if (Fails(CallKind::kRename)) return -fault_.error;
  const int result = real_.RenameAt(directory, from, to);
  Held(CallKind::kRename);
  return result;
}

int FaultyFileSystem::AccessAt(int directory, const std::string& name, int mode) {
  if (Fails(CallKind::kAccess)) return -fault_.error;
  return real_.AccessAt(directory, name, mode);
}

int FaultyFileSystem::LinkAt(int fd, int directory, const std::string& name) {
  if (Fails(CallKind::kLink)) return -fault_.error;
  return real_.LinkAt(fd, directory, name);
}

int FaultyFileSystem::ListDirectory(int directory, std::vector<std::string>& names) {
  if (Fails(CallKind::kList)) return -fault_.error;
  return real_.ListDirectory(directory, names);
}

int FaultyFileSystem::ChangeMode(int fd, mode_t mode) {
  if (Fails(CallKind::kChangeMode)) return -fault_.error;
  return real_.ChangeMode(fd, mode);
}

int FaultyFileSystem::ChangeOwner(int fd, uid_t owner, gid_t group) {
  if (Fails(CallKind::kChangeOwner)) return -fault_.error;
  return real_.ChangeOwner(fd, owner, group);
}

int FaultyFileSystem::ListAttributes(int fd, std::vector<std::string>& names) {
  if (Fails(CallKind::kListAttributes)) return -fault_.error;
  return real_.ListAttributes(fd, names);
}

int FaultyFileSystem::GetAttribute(int fd, const std::string& name, std::vector<uint8_t>& value) {
  if (Fails(CallKind::kGetAttribute)) return -fault_.error;
  return real_.GetAttribute(fd, name, value);
}

int FaultyFileSystem::SetAttribute(int fd, const std::string& name, std::span<const uint8_t> value) {
  if (Fails(CallKind::kSetAttribute)) return -fault_.error;
  return real_.SetAttribute(fd, name, value);
}

int FaultyFileSystem::RemoveAttribute(int fd, const std::string& name) {
  if (Fails(CallKind::kRemoveAttribute)) return -fault_.error;
  return real_.RemoveAttribute(fd, name);
}

}  // namespace chvox::test
