/*
 * Forwards file calls to the real system and counts them by kind, so that one planned call can
 * fail and one chosen call can be followed by a test's action. The overrides here, except Close,
 * name their kind and wrap the real call in a lambda for Through, which asks Fails, makes the call
 * and then runs Held; Close takes the same steps by hand. Fails does the counting, so it has to
 * run once per call and before Held, which compares against the count it left.
 */
#include "win32/faulty_win32_files.h"

namespace chvox::test {

// Counts before comparing, so the first call is number 1. With nth 2, calls 1 and 3 of that kind
// go through and only call 2 fails.
bool FaultyWin32Files::Fails(Win32Call call) {
  const int count = ++calls_[static_cast<size_t>(call)];
  if (call != fault_.call || count != fault_.nth) return false;
  fired_ = true;
  return true;
}

void FaultyWin32Files::Held(Win32Call call) {
  if (!holdAction_ || call != hold_.call || calls_[static_cast<size_t>(call)] != hold_.nth) return;
  // The action is taken out and the member cleared before it runs, so calls the action makes
  // through this same object don't start it again. A moved-from std::function need not be empty,
  // hence the explicit nullptr.
  const std::function<void()> action = std::move(holdAction_);
  holdAction_ = nullptr;
  action();
}

win32::Error FaultyWin32Files::Through(Win32Call call, const std::function<win32::Error()>& real) {
  // A planned failure skips the real call, so the output arguments keep the caller's values, and
  // it skips the held action too.
  if (Fails(call)) return fault_.error;
  const win32::Error result = real();
  Held(call);
  return result;
}

win32::Error FaultyWin32Files::Open(const std::string& path, uint32_t access, uint32_t share,
                                    win32::Disposition disposition, uint32_t flags, win32::Handle& handle) {
  return Through(Win32Call::kOpen, [&] { return real_.Open(path, access, share, disposition, flags, handle); });
}

win32::Error FaultyWin32Files::Read(win32::Handle handle, std::span<uint8_t> buffer, size_t& got) {
  return Through(Win32Call::kRead, [&] { return real_.Read(handle, buffer, got); });
}

win32::Error FaultyWin32Files::Write(win32::Handle handle, std::span<const uint8_t> bytes, size_t& written) {
  return Through(Win32Call::kWrite, [&] { return real_.Write(handle, bytes, written); });
}

win32::Error FaultyWin32Files::WriteAt(win32::Handle handle, std::span<const uint8_t> bytes, uint64_t offset,
                                       size_t& written) {
  // Shares its count with Write: after one Write, this is call 2 of kWrite.
  return Through(Win32Call::kWrite, [&] { return real_.WriteAt(handle, bytes, offset, written); });
}

win32::Error FaultyWin32Files::SetSize(win32::Handle handle, uint64_t size) {
  return Through(Win32Call::kSetSize, [&] { return real_.SetSize(handle, size); });
}

win32::Error FaultyWin32Files::Flush(win32::Handle handle) {
  return Through(Win32Call::kFlush, [&] { return real_.Flush(handle); });
}

win32::Error FaultyWin32Files::Close(win32::Handle handle) {
  if (Fails(Win32Call::kClose)) {
    // Through would skip the real close and leave the handle open. The real result is dropped in
    // favour of the planned error.
    real_.Close(handle);
    return fault_.error;
  }
  const win32::Error result = real_.Close(handle);
  Held(Win32Call::kClose);
  return result;
}

win32::Error FaultyWin32Files::Information(win32::Handle handle, win32::FileInformation& information) {
  return Through(Win32Call::kInformation, [&] { return real_.Information(handle, information); });
}

win32::Error FaultyWin32Files::Attributes(const std::string& path, uint32_t& attributes) {
  return Through(Win32Call::kAttributes, [&] { return real_.Attributes(path, attributes); });
}

win32::Error FaultyWin32Files::Lock(win32::Handle handle, uint64_t offset, uint64_t length) {
  return Through(Win32Call::kLock, [&] { return real_.Lock(handle, offset, length); });
}

win32::Error FaultyWin32Files::Unlock(win32::Handle handle, uint64_t offset, uint64_t length) {
  return Through(Win32Call::kUnlock, [&] { return real_.Unlock(handle, offset, length); });
}

win32::Error FaultyWin32Files::Replace(const std::string& replaced, const std::string& replacement) {
  return Through(Win32Call::kReplace, [&] { return real_.Replace(replaced, replacement); });
}

win32::Error FaultyWin32Files::Move(const std::string& from, const std::string& to) {
  return Through(Win32Call::kMove, [&] { return real_.Move(from, to); });
}

win32::Error FaultyWin32Files::Remove(const std::string& path) {
  return Through(Win32Call::kRemove, [&] { return real_.Remove(path); });
}

win32::Error FaultyWin32Files::List(const std::string& directory, std::vector<std::string>& names) {
  return Through(Win32Call::kList, [&] { return real_.List(directory, names); });
}

win32::Error FaultyWin32Files::FullPath(const std::string& path, std::string& full) {
  return Through(Win32Call::kFullPath, [&] { return real_.FullPath(path, full); });
}

}  // namespace chvox::test
