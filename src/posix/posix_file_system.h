/*
 * Declares the seam's implementation over the operating system, with an override for each
 * operation of the interface. Calls that can fail return a negative errno value; the queries about
 * the user, the process, the limit, the host and random bits have no error result.
 */
#pragma once
// The file seam over the real system calls. It is the edge of the settings
// store: the store itself only ever talks to a FileSystem.
#include "posix/file_system.h"

namespace chvox {

// Has no fields, so one object can serve any number of files; the descriptors it hands out must be
// closed by whoever asked for them.
class PosixFileSystem final : public FileSystem {
 public:
  int OpenAt(int directory, const std::string& name, int flags, mode_t mode) override;
  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  // May take fewer bytes than given, and returns how many.
  ssize_t Write(int fd, std::span<const uint8_t> bytes) override;
  ssize_t WriteAt(int fd, std::span<const uint8_t> bytes, off_t offset) override;
  int Truncate(int fd, off_t size) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int StatAt(int directory, const std::string& name, struct stat& info, int flags) override;
  int ReadLinkAt(int directory, const std::string& name, std::string& target) override;
  int RenameAt(int directory, const std::string& from, const std::string& to) override;
  int UnlinkAt(int directory, const std::string& name) override;
  int AccessAt(int directory, const std::string& name, int mode) override;
  int LinkAt(int fd, int directory, const std::string& name) override;
  // Leaves the position of the caller's descriptor alone by opening the directory anew.
  int ListDirectory(int directory, std::vector<std::string>& names) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int ListAttributes(int fd, std::vector<std::string>& names) override;
  int GetAttribute(int fd, const std::string& name, std::vector<uint8_t>& value) override;
  int SetAttribute(int fd, const std::string& name, std::span<const uint8_t> value) override;
  int RemoveAttribute(int fd, const std::string& name) override;
  int TryLock(int fd) override;
  int SameFile(int fd, int directory, const std::string& name) override;
  uid_t UserId() override;
  uint64_t FileSizeLimit() override;
  pid_t ProcessId() override;
  bool ProcessGone(pid_t pid) override;
  // Falls back on the clock and process number when getrandom gives nothing.
  uint64_t RandomBits() override;
  std::string HostName() override;
};

}  // namespace chvox
