#pragma once
// The file system as a read sees it: a reading command's, the editor's second
// look and a dry run's, which must fail where the change would and change
// nothing. A file opens as asked (a dry run opens for writing, as the change
// would, to learn whether it may), but every change is refused: nothing a
// read does can change, create or remove a file.
#include "posix/file_system.h"

namespace chvox {

class ReadOnlyFiles final : public FileSystem {
 public:
  explicit ReadOnlyFiles(FileSystem& files) : files_(files) {}

  // Opens without waiting (a FIFO); creating or truncating fails.
  int OpenAt(int directory, const std::string& name, int flags, mode_t mode) override;
  ssize_t Read(int fd, std::span<uint8_t> buffer) override { return files_.Read(fd, buffer); }
  int Close(int fd) override { return files_.Close(fd); }
  int StatAt(int directory, const std::string& name, struct stat& info, int flags) override {
    return files_.StatAt(directory, name, info, flags);
  }
  int ReadLinkAt(int directory, const std::string& name, std::string& target) override {
    return files_.ReadLinkAt(directory, name, target);
  }
  int AccessAt(int directory, const std::string& name, int mode) override {
    return files_.AccessAt(directory, name, mode);
  }
  int ListDirectory(int directory, std::vector<std::string>& names) override {
    return files_.ListDirectory(directory, names);
  }
  int ListAttributes(int fd, std::vector<std::string>& names) override { return files_.ListAttributes(fd, names); }
  int GetAttribute(int fd, const std::string& name, std::vector<uint8_t>& value) override {
    return files_.GetAttribute(fd, name, value);
  }
  int TryLock(int fd) override { return files_.TryLock(fd); }
  int SameFile(int fd, int directory, const std::string& name) override { return files_.SameFile(fd, directory, name); }
  uid_t UserId() override { return files_.UserId(); }
  uint64_t FileSizeLimit() override { return files_.FileSizeLimit(); }
  pid_t ProcessId() override { return files_.ProcessId(); }
  bool ProcessGone(pid_t pid) override { return files_.ProcessGone(pid); }
  std::string HostName() override { return files_.HostName(); }
  uint64_t RandomBits() override { return files_.RandomBits(); }

  // Every change is refused.
  ssize_t Write(int, std::span<const uint8_t>) override;
  ssize_t WriteAt(int, std::span<const uint8_t>, off_t) override;
  int Truncate(int, off_t) override;
  int Sync(int) override;
  int RenameAt(int, const std::string&, const std::string&) override;
  int UnlinkAt(int, const std::string&) override;
  int LinkAt(int, int, const std::string&) override;
  int ChangeMode(int, mode_t) override;
  int ChangeOwner(int, uid_t, gid_t) override;
  int SetAttribute(int, const std::string&, std::span<const uint8_t>) override;
  int RemoveAttribute(int, const std::string&) override;

 private:
  FileSystem& files_;
};

}  // namespace chvox
