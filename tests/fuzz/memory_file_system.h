#pragma once
// The settings file seam over memory: one directory, files as shared contents
// so an open descriptor keeps its file through a rename or an unlink, as on a
// POSIX system. Nothing ever fails that would not fail on a healthy disk.
#include <map>
#include <memory>
#include <vector>

#include "posix/file_system.h"

namespace chvox::fuzz {

class MemoryFileSystem final : public FileSystem {
 public:
  // The working directory's absolute name.
  static constexpr const char* kDirectory = "/bbs";

  void Put(const std::string& name, std::vector<uint8_t> bytes);
  // The names in the directory, each with its content.
  std::map<std::string, std::vector<uint8_t>> Files() const;
  size_t OpenDescriptors() const { return open_.size(); }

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
  int UnlinkAt(int directory, const std::string& name) override;
  int AccessAt(int, const std::string&, int) override { return 0; }  // one user, who may do anything
  int LinkAt(int fd, int directory, const std::string& name) override;
  int ListDirectory(int directory, std::vector<std::string>& names) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int ListAttributes(int fd, std::vector<std::string>& names) override;
  int GetAttribute(int fd, const std::string& name, std::vector<uint8_t>& value) override;
  int SetAttribute(int fd, const std::string& name, std::span<const uint8_t> value) override;
  int RemoveAttribute(int fd, const std::string& name) override;
  int TryLock(int) override { return 0; }  // no other writer runs here
  int SameFile(int fd, int directory, const std::string& name) override;
  uid_t UserId() override { return 0; }
  uint64_t FileSizeLimit() override { return UINT64_MAX; }
  pid_t ProcessId() override { return 4711; }
  bool ProcessGone(pid_t) override { return true; }  // no other process runs here
  std::string HostName() override { return "bbs"; }
  uint64_t RandomBits() override { return 0x5eed; }  // a run must repeat exactly

 private:
  static constexpr mode_t kCreationMask = 022;
  struct File {
    std::vector<uint8_t> bytes;
    mode_t mode = 0644;
    uid_t owner = 0;
    gid_t group = 0;
    std::map<std::string, std::vector<uint8_t>> attributes;
  };
  struct Descriptor {
    std::shared_ptr<File> file;  // null for the directory
    int access = 0;              // O_RDONLY, O_WRONLY or O_RDWR
    size_t position = 0;
  };

  Descriptor* Find(int fd);
  File* FindFile(int fd);
  int NewDescriptor(Descriptor descriptor);
  static ssize_t Store(File& file, std::span<const uint8_t> bytes, size_t offset);

  std::map<std::string, std::shared_ptr<File>> files_;
  std::map<int, Descriptor> open_;
  int nextDescriptor_ = 3;
};

}  // namespace chvox::fuzz
