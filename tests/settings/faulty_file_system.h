#pragma once
// The real file system with one planned failure: call N of one kind fails with
// a chosen errno, the way the system itself reports it.
#include <array>

#include "settings/file_system.h"

namespace chvox::test {

enum class CallKind {
  kOpen,    // open without O_CREAT
  kCreate,  // open with O_CREAT, mkstemp
  kRead,
  kWrite,
  kShortWrite,  // a write that stores half its bytes; `error` then fails every later write
  kSync,
  kClose,  // the descriptor is released all the same, as close(2) does
  kRename,
  kResolve,
  kStat,
  kChangeMode,
  kChangeOwner,
};
inline constexpr size_t kCallKinds = 12;

struct Fault {
  CallKind kind;
  int nth;    // 1 for the first call of that kind
  int error;  // a positive errno
};

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(Fault fault) : fault_(fault) {}

  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  ssize_t Write(int fd, std::span<const uint8_t> bytes) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override { return real_.Unlink(path); }
  int MakeTemporary(std::string& pathTemplate) override;
  int Stat(const std::string& path, struct stat& info) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int ResolvePath(const std::string& path, std::string& resolved) override;
  mode_t CreationMask() override { return real_.CreationMask(); }

  // Whether the planned failure happened: a case whose fault never fires
  // tests nothing.
  bool Fired() const { return fired_; }

 private:
  // Counts the call; true when it is the one to fail.
  bool Fails(CallKind kind);

  PosixFileSystem real_;
  Fault fault_;
  std::array<int, kCallKinds> calls_{};
  bool fired_ = false;
  int laterWriteError_ = 0;
};

}  // namespace chvox::test
