/*
 * Opens the settings file and reads its record, for a change or for a single read. In a change,
 * OpenExisting supplies the handle that ReadExisting reads through and the file information that
 * StillNamed later compares with whatever the name leads to. OpenForOneRead and ReadOnce serve the
 * single read. WhatTheNameHolds is the shared probe that tells a free name from one that cannot be
 * examined.
 */
#include "settings/windows/opened_file.h"

#include <span>

#include "settings/store/store_steps.h"
#include "settings/windows/windows_failure.h"
#include "win32/error_text.h"

namespace chvox {
namespace {

constexpr uint32_t kReadWrite = win32::kGenericRead | win32::kGenericWrite;

bool IsDirectory(const win32::FileInformation& info) { return (info.attributes & win32::kAttributeDirectory) != 0; }

// The bytes read (short only at the end of the file), or the error.
win32::Error ReadRecord(win32::Files& files, win32::Handle handle, RecordBytes& bytes, size_t& filled) {
  filled = 0;
  // One read may give less than was asked, so only a read of zero bytes counts as the end of the
  // file. After a first read of 10 bytes, the next one fills from index 10.
  while (filled < bytes.size()) {
    size_t got = 0;
    if (const win32::Error error = files.Read(handle, std::span(bytes).subspan(filled), got)) return error;
    if (got == 0) break;
    filled += got;
  }
  return win32::kNoError;
}

}  // namespace

StoreResult<std::optional<Existing>> OpenExisting(win32::Files& files, const WindowsTarget& target) {
  win32::Handle handle = win32::kInvalidHandle;
  const win32::Error error =
      files.Open(target.full, kReadWrite, kOpenShared, win32::Disposition::kOpenExisting, 0, handle);
  if (error == win32::kFileNotFound) return std::nullopt;  // gone during the run: it is made anew
  if (error != win32::kNoError) return Win32Failure(steps::kSaveCheck, error, target.label);
  // The handle gets its owner before the checks, so the early returns below do not leave the file
  // open.
  Existing old{win32::OwnedHandle(files, handle), {}};
  if (const win32::Error failed = files.Information(handle, old.info))
    return Win32Failure(steps::kSaveStat, failed, target.label);
  if (IsDirectory(old.info)) return Refusal(steps::kSaveCheck, kNotRegular, target.label);
  return old;
}

StoreResult<SettingsFile> ReadExisting(win32::Files& files, const WindowsTarget& target, const Existing& old) {
  SettingsFile now;
  now.exists = true;
  // `size` is the whole file as the system reports it, while `length` is what fitted in the record
  // buffer. For a file longer than a record they differ, and the handle is left just after the
  // record, where KeepBackup reads on.
  now.size = old.info.size;
  if (const win32::Error error = ReadRecord(files, old.handle.get(), now.bytes, now.length))
    return Win32Failure(steps::kSaveRead, error, target.label);
  return now;
}

NameHolds WhatTheNameHolds(win32::Files& files, const std::string& full) {
  NameHolds holds;
  win32::Handle handle = win32::kInvalidHandle;
  // No access asked: it opens whoever holds the file, however they share it.
  holds.error = files.Open(full, 0, kOpenShared, win32::Disposition::kOpenExisting, 0, handle);
  if (holds.error == win32::kFileNotFound) {
    // A free name is an answer, not an error, so the code is reset. Callers must check both
    // `error` and `missing` before they use `info`, which is not filled in for either.
    holds.missing = true;
    holds.error = win32::kNoError;
    return holds;
  }
  if (holds.error != win32::kNoError) return holds;
  const win32::OwnedHandle opened(files, handle);
  holds.error = files.Information(handle, holds.info);
  return holds;
}

StoreResult<bool> StillNamed(win32::Files& files, const WindowsTarget& target, const Existing& old) {
  const NameHolds holds = WhatTheNameHolds(files, target.full);
  if (holds.error != win32::kNoError) return Win32Failure(steps::kSaveStat, holds.error, target.label);
  // A name that has gone gives false, just like one that leads to another file; only a failed
  // probe is a failure.
  return !holds.missing && holds.info.SameFile(old.info);
}

StoreResult<std::optional<Existing>> OpenForOneRead(win32::Files& files, const WindowsTarget& at, ReadFor reader,
                                                    win32::Error& openError) {
  const bool load = reader == ReadFor::kLoad;
  const IoStep& open = load ? steps::kLoadOpen : steps::kReadOpen;
  // Only the editor's load can go round again, because a reading command has already returned when
  // the file is not found. Each new pass needs the probe to have found something under the name
  // that the open had just missed.
  for (;;) {
    win32::Handle handle = win32::kInvalidHandle;
    openError = files.Open(at.full, load ? kReadWrite : win32::kGenericRead, kOpenShared,
                           win32::Disposition::kOpenExisting, 0, handle);
    if (openError == win32::kNoError) {
      Existing file{win32::OwnedHandle(files, handle), {}};
      if (files.Information(handle, file.info) == win32::kNoError && IsDirectory(file.info))
        return Refusal(open, kNotRegular, at.label);
      return file;
    }
    // A reading command's missing directory is a missing file, as on POSIX;
    // a file in a directory's place is not.
    if (!load &&
        (openError == win32::kFileNotFound || (openError == win32::kPathNotFound && !FileOnTheWay(files, at.full))))
      return std::nullopt;
    // For a load, a missing directory is a failure: kPathNotFound ends here and not as an empty
    // result.
    if (openError != win32::kFileNotFound) return Win32Failure(open, openError, at.label);
    // Missing to open but there now: made at that instant, so opened again.
    // A link that leads nowhere is missing too (the system follows it).
    const NameHolds holds = WhatTheNameHolds(files, at.full);
    // `openError` is still kFileNotFound on this return, which is the value RefuseTakenName needs
    // to go on and look for a link that leads nowhere.
    if (holds.error != win32::kNoError || holds.missing) return std::nullopt;
  }
}

SettingsFile ReadOnce(win32::Files& files, win32::Handle handle, uint64_t size) {
  SettingsFile file;
  file.exists = true;
  file.size = size;
  if (const win32::Error error = ReadRecord(files, handle, file.bytes, file.length)) {
    // Bytes read before the error are discarded, so no partial record is passed on. The file still
    // counts as existing, with its size, and the reason tells it apart from an empty one.
    file.bytes = {};
    file.length = 0;
    file.readReason = win32::ErrorText(error);
  }
  return file;
}

}  // namespace chvox
