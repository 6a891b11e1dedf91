#pragma once
// The settings file seam over memory: one directory, files as shared contents
// so an open descriptor keeps its file through a rename or an unlink, as on a
// POSIX system. Nothing ever fails that would not fail on a healthy disk.
#include <map>
#include <memory>
#include <vector>

#include "settings/file_system.h"

namespace chvox::fuzz {

class MemoryFileSystem final : public FileSystem {
 public:
  // The working directory's absolute name, as ResolvePath reports it.
  static constexpr const char* kDirectory = "/bbs";

  void Put(const std::string& name, std::vector<uint8_t> bytes);
  // The names in the directory, each with its content.
  std::map<std::string, std::vector<uint8_t>> Files() const;
  size_t OpenDescriptors() const { return open_.size(); }

  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  ssize_t Write(int fd, std::span<const uint8_t> bytes) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int MakeTemporary(std::string& pathTemplate) override;
  int Stat(const std::string& path, struct stat& info) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int ResolvePath(const std::string& path, std::string& resolved) override;
  mode_t CreationMask() override { return 022; }

 private:
  struct File {
    std::vector<uint8_t> bytes;
    mode_t mode = 0644;
  };
  struct Descriptor {
    std::shared_ptr<File> file;  // null for the directory
    int access = 0;              // O_RDONLY, O_WRONLY or O_RDWR
    size_t position = 0;
  };

  Descriptor* Find(int fd);
  int NewDescriptor(Descriptor descriptor);

  std::map<std::string, std::shared_ptr<File>> files_;
  std::map<int, Descriptor> open_;
  int nextDescriptor_ = 3;
  unsigned temporaries_ = 0;
};

}  // namespace chvox::fuzz
