/*
 * Declares the Files implementation that calls Win32 directly; it has no data members, and users
 * such as StreamBuffer reach it through a Files reference.
 */
#pragma once
// The Win32 file seam over the system itself.
#include "win32/files.h"

namespace chvox::win32 {

class SystemFiles final : public Files {
 public:
  // The caller owns the handle this sets and gives it back through Close.
  Error Open(const std::string& path, uint32_t access, uint32_t share, Disposition disposition, uint32_t flags,
             Handle& handle) override;
  // A got of zero with kNoError is the end of the input, not an error.
  Error Read(Handle handle, std::span<uint8_t> buffer, size_t& got) override;
  Error Write(Handle handle, std::span<const uint8_t> bytes, size_t& written) override;
  Error WriteAt(Handle handle, std::span<const uint8_t> bytes, uint64_t offset, size_t& written) override;
  Error SetSize(Handle handle, uint64_t size) override;
  Error Flush(Handle handle) override;
  Error Close(Handle handle) override;
  Error Information(Handle handle, FileInformation& information) override;
  Error Attributes(const std::string& path, uint32_t& attributes) override;
  // Never waits: a range held elsewhere is an error for the caller to retry or report.
  Error Lock(Handle handle, uint64_t offset, uint64_t length) override;
  Error Unlock(Handle handle, uint64_t offset, uint64_t length) override;
  Error Replace(const std::string& replaced, const std::string& replacement) override;
  Error Move(const std::string& from, const std::string& to) override;
  Error Remove(const std::string& path) override;
  // Gives bare UTF-8 names, without the directory and in the system's own order.
  Error List(const std::string& directory, std::vector<std::string>& names) override;
  Error FullPath(const std::string& path, std::string& full) override;
  uint32_t ProcessId() override;
  // True only when the process is known to have ended; doubt gives false.
  bool ProcessGone(uint32_t process) override;
  uint64_t RandomBits() override;
  // Empty when the system gives no name.
  std::string HostName() override;
  Handle StandardHandle(StandardStream stream) override;
  bool IsConsole(Handle handle) override;
  Error ConsoleWidth(Handle handle, size_t& columns) override;
  Error ConsoleWrite(Handle handle, std::u16string_view text, size_t& written) override;
  Error ConsoleRead(Handle handle, std::span<char16_t> buffer, size_t& got) override;
};

}  // namespace chvox::win32
