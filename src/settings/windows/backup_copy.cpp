/*
 * Copies the settings file into a NewCopy beside it, then tries the caller's names in turn until
 * one is free. The content comes in two parts: the record already in memory, then what the old
 * file's handle still has to give. So ReadExisting must have run on that handle, and nothing may
 * have moved its position since.
 */
#include "settings/windows/backup_copy.h"

#include <array>
#include <cstdint>

#include "settings/store/store_steps.h"
#include "settings/windows/new_copy.h"
#include "settings/windows/windows_failure.h"

namespace chvox {
namespace {

// FILE_ADD_FILE: the right to make a file in a directory.
constexpr uint32_t kAddFile = 0x0002;

win32::Error CopyContent(win32::Files& files, const Existing& old, const SettingsFile& now, NewCopy& copy) {
  // Only the first `length` bytes of the buffer came from the file. For an empty file nothing is
  // written and the first read below ends the loop, so the backup is empty too.
  if (const win32::Error error = copy.Write(std::span(now.bytes).first(now.length))) return error;
  std::array<uint8_t, 4096> chunk{};
  for (;;) {
    size_t got = 0;
    if (const win32::Error error = files.Read(old.handle.get(), chunk, got)) return error;
    if (got == 0) return win32::kNoError;
    if (const win32::Error error = copy.Write(std::span(chunk).first(got))) return error;
  }
}

}  // namespace

StoreResult<std::optional<std::string>> KeepBackup(win32::Files& files, const WindowsTarget& target,
                                                   const Existing& old, const SettingsFile& now,
                                                   std::span<const std::string> names) {
  const auto failed = [&](win32::Error error) { return Win32Failure(steps::kSaveBackup, error, target.label); };
  NewCopy copy(files, target);
  if (const win32::Error error = copy.Make()) return failed(error);
  if (const win32::Error error = CopyContent(files, old, now, copy)) return failed(error);
  if (const win32::Error error = copy.Flush()) return failed(error);
  if (const win32::Error error = copy.Close()) return failed(error);
  // A taken name leaves the copy in place under its temporary name, so the same finished copy can
  // be offered to the next one.
  for (const std::string& name : names) {
    const win32::Error error = copy.Publish(InDirectory(target, name));
    if (error == win32::kAlreadyExists || error == win32::kFileExists) continue;
    if (error != win32::kNoError) return failed(error);
    return Beside(target, name);
  }
  // With each name taken, or none given, the copy is still marked as made and its destructor
  // removes it.
  return std::nullopt;
}

std::optional<StoreFailure> MayAddFile(win32::Files& files, const WindowsTarget& target, const IoStep& step) {
  // Windows opens a directory only with the backup-semantics flag. Asking for the add-file right
  // makes the open itself the test, and nothing is created.
  win32::Handle handle = win32::kInvalidHandle;
  if (const win32::Error error = files.Open(target.directory, kAddFile, win32::kShareAll,
                                            win32::Disposition::kOpenExisting, win32::kFlagBackupSemantics, handle))
    return Win32Failure(step, error, target.label);
  files.Close(handle);
  return std::nullopt;
}

}  // namespace chvox
