#pragma once
// The Win32 calls as a read sees them: a reading command's, the editor's
// second look and a dry run's, which must fail where the change would and
// change nothing. A file opens as asked (a dry run opens for writing, as the
// change would, to learn whether it may), but every change is refused with
// access denied: nothing a read does can change, make or remove a file.
#include "win32/files.h"

namespace chvox {

class ReadOnlyWin32Files final : public win32::Files {
 public:
  explicit ReadOnlyWin32Files(win32::Files& files) : files_(files) {}

  // Making a file is refused.
  win32::Error Open(const std::string& path, uint32_t access, uint32_t share, win32::Disposition disposition,
                    uint32_t flags, win32::Handle& handle) override;
  win32::Error Read(win32::Handle handle, std::span<uint8_t> buffer, size_t& got) override {
    return files_.Read(handle, buffer, got);
  }
  win32::Error Close(win32::Handle handle) override { return files_.Close(handle); }
  win32::Error Information(win32::Handle handle, win32::FileInformation& information) override {
    return files_.Information(handle, information);
  }
  win32::Error Attributes(const std::string& path, uint32_t& attributes) override {
    return files_.Attributes(path, attributes);
  }
  win32::Error Unlock(win32::Handle handle, uint64_t offset, uint64_t length) override {
    return files_.Unlock(handle, offset, length);
  }
  win32::Error List(const std::string& directory, std::vector<std::string>& names) override {
    return files_.List(directory, names);
  }
  win32::Error FullPath(const std::string& path, std::string& full) override { return files_.FullPath(path, full); }
  uint32_t ProcessId() override { return files_.ProcessId(); }
  bool ProcessGone(uint32_t process) override { return files_.ProcessGone(process); }
  uint64_t RandomBits() override { return files_.RandomBits(); }
  std::string HostName() override { return files_.HostName(); }
  win32::Handle StandardHandle(win32::StandardStream stream) override { return files_.StandardHandle(stream); }
  bool IsConsole(win32::Handle handle) override { return files_.IsConsole(handle); }
  win32::Error ConsoleWidth(win32::Handle handle, size_t& columns) override {
    return files_.ConsoleWidth(handle, columns);
  }
  win32::Error ConsoleWrite(win32::Handle handle, std::u16string_view text, size_t& written) override {
    return files_.ConsoleWrite(handle, text, written);
  }
  win32::Error ConsoleRead(win32::Handle handle, std::span<char16_t> buffer, size_t& got) override {
    return files_.ConsoleRead(handle, buffer, got);
  }

  // Every change is refused; so is the writers' lock, which only a change takes.
  win32::Error Write(win32::Handle, std::span<const uint8_t>, size_t& written) override;
  win32::Error WriteAt(win32::Handle, std::span<const uint8_t>, uint64_t, size_t& written) override;
  win32::Error SetSize(win32::Handle, uint64_t) override { return win32::kAccessDenied; }
  win32::Error Flush(win32::Handle) override { return win32::kAccessDenied; }
  win32::Error Lock(win32::Handle, uint64_t, uint64_t) override { return win32::kAccessDenied; }
  win32::Error Replace(const std::string&, const std::string&) override { return win32::kAccessDenied; }
  win32::Error Move(const std::string&, const std::string&) override { return win32::kAccessDenied; }
  win32::Error Remove(const std::string&) override { return win32::kAccessDenied; }

 private:
  win32::Files& files_;
};

}  // namespace chvox
