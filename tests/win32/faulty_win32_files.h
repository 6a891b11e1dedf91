#pragma once
// The real Win32 calls with one planned failure: call N of one kind fails
// with a chosen Win32 error, the way the system itself reports it.
#include <array>
#include <functional>

#include "win32/system_files.h"

namespace chvox::test {

enum class Win32Call {
  kOpen,
  kRead,
  kWrite,  // Write and WriteAt
  kSetSize,
  kFlush,
  kClose,  // the handle is closed all the same, as CloseHandle does
  kInformation,
  kAttributes,
  kLock,  // a fault with kLockViolation stands for another writer holding it
  kUnlock,
  kReplace,
  kMove,
  kRemove,
  kList,
  kFullPath,
};
inline constexpr size_t kWin32Calls = 15;

struct Win32Fault {
  Win32Call call;
  int nth;  // 1 for the first call of that kind
  win32::Error error;
};

class FaultyWin32Files final : public win32::Files {
 public:
  explicit FaultyWin32Files(Win32Fault fault) : fault_(fault) {}

  win32::Error Open(const std::string& path, uint32_t access, uint32_t share, win32::Disposition disposition,
                    uint32_t flags, win32::Handle& handle) override;
  win32::Error Read(win32::Handle handle, std::span<uint8_t> buffer, size_t& got) override;
  win32::Error Write(win32::Handle handle, std::span<const uint8_t> bytes, size_t& written) override;
  win32::Error WriteAt(win32::Handle handle, std::span<const uint8_t> bytes, uint64_t offset, size_t& written) override;
  win32::Error SetSize(win32::Handle handle, uint64_t size) override;
  win32::Error Flush(win32::Handle handle) override;
  win32::Error Close(win32::Handle handle) override;
  win32::Error Information(win32::Handle handle, win32::FileInformation& information) override;
  win32::Error Attributes(const std::string& path, uint32_t& attributes) override;
  win32::Error Lock(win32::Handle handle, uint64_t offset, uint64_t length) override;
  win32::Error Unlock(win32::Handle handle, uint64_t offset, uint64_t length) override;
  win32::Error Replace(const std::string& replaced, const std::string& replacement) override;
  win32::Error Move(const std::string& from, const std::string& to) override;
  win32::Error Remove(const std::string& path) override;
  win32::Error List(const std::string& directory, std::vector<std::string>& names) override;
  win32::Error FullPath(const std::string& path, std::string& full) override;
  uint32_t ProcessId() override { return real_.ProcessId(); }
  bool ProcessGone(uint32_t process) override { return real_.ProcessGone(process); }
  uint64_t RandomBits() override { return real_.RandomBits(); }
  std::string HostName() override { return real_.HostName(); }
  win32::Handle StandardHandle(win32::StandardStream stream) override { return real_.StandardHandle(stream); }
  bool IsConsole(win32::Handle handle) override { return real_.IsConsole(handle); }
  win32::Error ConsoleWidth(win32::Handle handle, size_t& columns) override {
    return real_.ConsoleWidth(handle, columns);
  }
  win32::Error ConsoleWrite(win32::Handle handle, std::u16string_view text, size_t& written) override {
    return real_.ConsoleWrite(handle, text, written);
  }
  win32::Error ConsoleRead(win32::Handle handle, std::span<char16_t> buffer, size_t& got) override {
    return real_.ConsoleRead(handle, buffer, got);
  }

  // Runs `action` once, right after call `nth` of `call` returns: a test
  // holds a writer there while another program acts.
  void After(Win32Call call, int nth, std::function<void()> action) {
    hold_ = {call, nth, 0};
    holdAction_ = std::move(action);
  }

  // Whether the planned failure happened: a case whose fault never fires
  // tests nothing.
  bool Fired() const { return fired_; }

 private:
  // Counts the call; true when it is the one to fail.
  bool Fails(Win32Call call);
  // Runs the held action when this call is the one it waits for.
  void Held(Win32Call call);
  // The real call's result, counted, failed where planned, then held.
  win32::Error Through(Win32Call call, const std::function<win32::Error()>& real);

  win32::SystemFiles real_;
  Win32Fault fault_;
  std::array<int, kWin32Calls> calls_{};
  bool fired_ = false;
  Win32Fault hold_{Win32Call::kOpen, 0, 0};
  std::function<void()> holdAction_;
};

}  // namespace chvox::test
