#pragma once
// The file seam under the settings store: the POSIX calls it makes, each
// returning its result or -errno, so tests can make any step fail.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace chvox {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, std::span<uint8_t> buffer) = 0;
  virtual ssize_t Write(int fd, std::span<const uint8_t> bytes) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // mkstemp: fills in the X's of the template and opens the new file.
  virtual int MakeTemporary(std::string& pathTemplate) = 0;
  virtual int Stat(const std::string& path, struct stat& info) = 0;
  virtual int ChangeMode(int fd, mode_t mode) = 0;
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group) = 0;
  // realpath: the file a chain of symbolic links ends in.
  virtual int ResolvePath(const std::string& path, std::string& resolved) = 0;
  // The process's umask, which a file made by mkstemp does not get by itself.
  virtual mode_t CreationMask() = 0;
};

class PosixFileSystem final : public FileSystem {
 public:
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
  mode_t CreationMask() override;
};

}  // namespace chvox
