#pragma once
// The real file system with one planned failure: call N of one kind fails with
// a chosen errno, the way the system itself reports it.
#include <array>
#include <functional>

#include "posix/posix_file_system.h"

namespace chvox::test {

enum class CallKind {
  kOpen,    // open without O_CREAT or O_TMPFILE
  kCreate,  // open with O_CREAT or O_TMPFILE
  kRead,
  kWrite,       // write and pwrite
  kShortWrite,  // a write that stores half its bytes; `error` then fails every later write
  kTruncate,
  kSync,
  kClose,  // the descriptor is released all the same, as close(2) does
  kRename,
  kLink,
  kReadLink,
  kStat,
  kList,
  kChangeMode,
  kChangeOwner,
  kListAttributes,
  kGetAttribute,
  kSetAttribute,
  kRemoveAttribute,
  kLock,    // the writers' lock: a fault with EWOULDBLOCK stands for another writer holding it
  kAccess,  // faccessat: a dry run asking whether a file may be made
};
inline constexpr size_t kCallKinds = 21;

struct Fault {
  CallKind kind;
  int nth;    // 1 for the first call of that kind
  int error;  // a positive errno
};

// What the file system is like, apart from the fault.
struct Traits {
  bool unnamedFiles = true;  // false: O_TMPFILE fails with EOPNOTSUPP, uncounted
  bool locks = true;         // false: every flock fails with ENOLCK, as on NFS without a lock manager
  // A directory shown as sticky and writable by anyone (mode 1777), its
  // symbolic links as another user's: links planted there reach the store's
  // own rule for them, whatever the system's (fs.protected_symlinks) would
  // do first. Meeting such a link counts as the planned failure.
  const char* sharedDirectory = nullptr;
};

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(Fault fault, Traits traits = {});

  int OpenAt(int directory, const std::string& name, int flags, mode_t mode) override;
  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  ssize_t Write(int fd, std::span<const uint8_t> bytes) override;
  ssize_t WriteAt(int fd, std::span<const uint8_t> bytes, off_t offset) override;
  int Truncate(int fd, off_t size) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int StatAt(int directory, const std::string& name, struct stat& info, int flags) override;
  int ReadLinkAt(int directory, const std::string& name, std::string& target) override;
  int RenameAt(int directory, const std::string& from, const std::string& to) override;
  int UnlinkAt(int directory, const std::string& name) override { return real_.UnlinkAt(directory, name); }
  int AccessAt(int directory, const std::string& name, int mode) override;
  int LinkAt(int fd, int directory, const std::string& name) override;
  int ListDirectory(int directory, std::vector<std::string>& names) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int ListAttributes(int fd, std::vector<std::string>& names) override;
  int GetAttribute(int fd, const std::string& name, std::vector<uint8_t>& value) override;
  int SetAttribute(int fd, const std::string& name, std::span<const uint8_t> value) override;
  int RemoveAttribute(int fd, const std::string& name) override;
  int TryLock(int fd) override;
  int SameFile(int fd, int directory, const std::string& name) override { return real_.SameFile(fd, directory, name); }
  uid_t UserId() override { return real_.UserId(); }
  uint64_t FileSizeLimit() override { return real_.FileSizeLimit(); }
  pid_t ProcessId() override { return real_.ProcessId(); }
  bool ProcessGone(pid_t pid) override { return real_.ProcessGone(pid); }
  uint64_t RandomBits() override { return real_.RandomBits(); }
  std::string HostName() override { return real_.HostName(); }

  // Runs `action` once, right after call `nth` of `kind` returns: a test holds
  // a writer there (between its read and its write) while another one runs.
  void After(CallKind kind, int nth, std::function<void()> action) {
    hold_ = {kind, nth, 0};
    holdAction_ = std::move(action);
  }

  // Whether the planned failure happened: a case whose fault never fires
  // tests nothing.
  bool Fired() const { return fired_; }

 private:
  // The shared directory's disguise on what fstatat found in `directory`.
  void Disguise(int directory, const std::string& name, struct stat& info, int flags);
  bool IsShared(const struct stat& info) const;
  // Counts the call; true when it is the one to fail.
  bool Fails(CallKind kind);
  // Runs the held action when this call is the one it waits for.
  void Held(CallKind kind);
  // A write or pwrite: `store` writes the bytes it is given.
  ssize_t FaultyWrite(std::span<const uint8_t> bytes, const std::function<ssize_t(std::span<const uint8_t>)>& store);

  PosixFileSystem real_;
  Fault fault_;
  Traits traits_;
  std::array<int, kCallKinds> calls_{};
  bool fired_ = false;
  int laterWriteError_ = 0;
  Fault hold_{CallKind::kLock, 0, 0};
  std::function<void()> holdAction_;
  struct stat shared_ {};  // the shared directory as it was at the start
};

}  // namespace chvox::test
