/*
 * Overwrites the record through the handle OpenExisting gave, then sets the size, flushes and
 * closes, in that order. A failure before the last record byte is written is an ordinary one; from
 * SetSize on it is reported as late, because the file already holds the new record.
 */
#include "settings/windows/in_place.h"

#include <span>

#include "settings/store/store_steps.h"
#include "settings/windows/windows_failure.h"

namespace chvox {

StoreResult<RecordWritten> WriteInPlace(win32::Files& files, const WindowsTarget& target, Existing& old,
                                        const RecordBytes& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    size_t written = 0;
    // The offset is given explicitly because reading the record has moved the handle's position.
    // If the first call writes 100 bytes, the next starts at byte 100 of both buffer and file.
    if (const win32::Error error = files.WriteAt(old.handle.get(), std::span(bytes).subspan(done), done, written))
      return Win32Failure(steps::kSaveOverwrite, error, target.label);
    if (written == 0) return Win32Failure(steps::kSaveOverwrite, win32::kDiskFull, target.label);
    done += written;
  }
  if (const win32::Error error = files.SetSize(old.handle.get(), kRecordSize))
    return Win32FailedLate(steps::kSaveTruncate, error, target.label);
  if (const win32::Error error = files.Flush(old.handle.get()))
    return Win32FailedLate(steps::kSaveSync, error, target.label);
  if (const win32::Error error = old.handle.Close()) return Win32FailedLate(steps::kSaveClose, error, target.label);
  return RecordWritten{};
}

}  // namespace chvox
