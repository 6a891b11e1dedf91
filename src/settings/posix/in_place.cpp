/*
 * Overwrites the record through the descriptor already open, then truncates, syncs and closes it.
 * Failures up to the last byte written are plain ones; after that the new record is in the file,
 * so they are reported as late.
 */
#include "settings/posix/in_place.h"

#include <cerrno>
#include <span>

#include "settings/store/store_steps.h"

namespace chvox {

StoreResult<RecordWritten> WriteInPlace(FileSystem& files, const Target& target, Existing& old,
                                        const RecordBytes& bytes) {
  if (files.FileSizeLimit() < kRecordSize) return FailureOf(steps::kSaveOverwrite, EFBIG, target.label);
  // A short write goes on where it stopped: if 200 of 343 bytes were taken, the next call writes
  // 143 at offset 200.
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = files.WriteAt(old.fd.get(), std::span(bytes).subspan(done), static_cast<off_t>(done));
    if (written < 0) return FailureOf(steps::kSaveOverwrite, static_cast<int>(-written), target.label);
    // Without this a write that takes nothing would repeat forever.
    if (written == 0) return FailureOf(steps::kSaveOverwrite, ENOSPC, target.label);
    done += static_cast<size_t>(written);
  }
  // Cuts off what a longer old file held past the record, before the sync so that the new length
  // is flushed too.
  if (const int result = files.Truncate(old.fd.get(), kRecordSize); result < 0)
    return FailedLate(steps::kSaveTruncate, -result, target.label);
  if (const int result = files.Sync(old.fd.get()); result < 0)
    return FailedLate(steps::kSaveSync, -result, target.label);
  if (const int result = old.fd.Close(); result < 0) return FailedLate(steps::kSaveClose, -result, target.label);
  return RecordWritten{};
}

}  // namespace chvox
