/*
 * Builds a file under a temporary name and gives it its final name only once its content is
 * complete. The `made_` flag carries ownership of the temporary name: Make sets it, a successful
 * Publish or Keep clears it, and the destructor removes the file while it is set. SaveAsNew shows
 * the full order: make, write, flush, close, publish.
 */
#include "settings/windows/new_copy.h"

#include "settings/store/copy_name.h"
#include "settings/store/store_steps.h"
#include "settings/windows/windows_failure.h"

namespace chvox {

// Only the name is chosen here; no file exists until Make. The process id in it lets
// RemoveLeftovers find out whether the writer is still running.
NewCopy::NewCopy(win32::Files& files, const WindowsTarget& target)
    : files_(files),
      path_(InDirectory(target, CopyName(target.name, files.ProcessId(), RandomPart(files.RandomBits())))) {}

NewCopy::~NewCopy() {
  if (!made_) return;
  // The handle was opened without sharing, so the file could not be removed while it is open.
  handle_.Close();
  files_.Remove(path_);
}

win32::Error NewCopy::Make(uint32_t attributes) {
  win32::Handle handle = win32::kInvalidHandle;
  // No one else opens it while it is made; the directory's inherited
  // permissions are its until the swap gives it the file's.
  const win32::Error error = files_.Open(path_, win32::kGenericRead | win32::kGenericWrite, 0,
                                         win32::Disposition::kCreateNew, attributes, handle);
  // kCreateNew fails on an existing name. Returning before `made_` is set keeps the destructor
  // from removing a file that someone else made.
  if (error != win32::kNoError) return error;
  handle_ = win32::OwnedHandle(files_, handle);
  made_ = true;
  return win32::kNoError;
}

win32::Error NewCopy::Write(std::span<const uint8_t> bytes) { return WriteAll(files_, handle_.get(), bytes); }

win32::Error NewCopy::Publish(const std::string& full) {
  // A file with a handle open cannot be moved.
  if (const win32::Error error = handle_.Close()) return error;
  const win32::Error error = files_.Move(path_, full);
  // After a failed move the copy is still ours under its old path, so the caller may publish it
  // under another name.
  if (error == win32::kNoError) made_ = false;
  return error;
}

win32::Error WriteAll(win32::Files& files, win32::Handle handle, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    size_t written = 0;
    if (const win32::Error error = files.Write(handle, bytes, written)) return error;
    if (written == 0) return win32::kDiskFull;
    // If 200 of 300 bytes are taken, the next pass offers the remaining 100. The zero check above
    // keeps a stalled write from looping forever.
    bytes = bytes.subspan(written);
  }
  return win32::kNoError;
}

StoreResult<std::optional<RecordWritten>> SaveAsNew(win32::Files& files, const WindowsTarget& target,
                                                    const RecordBytes& bytes) {
  NewCopy copy(files, target);
  if (const win32::Error error = copy.Make()) return Win32Failure(steps::kSaveCreate, error, target.label);
  if (const win32::Error error = copy.Write(bytes)) return Win32Failure(steps::kSaveWrite, error, target.label);
  if (const win32::Error error = copy.Flush()) return Win32Failure(steps::kSaveSync, error, target.label);
  if (const win32::Error error = copy.Close()) return Win32Failure(steps::kSaveClose, error, target.label);
  const win32::Error error = copy.Publish(target.full);
  // The new copy is dropped by its destructor on this return, and the caller has to deal with the
  // file now there.
  if (error == win32::kAlreadyExists || error == win32::kFileExists) return std::nullopt;
  if (error != win32::kNoError) return Win32Failure(steps::kSaveLink, error, target.label);
  return RecordWritten{};
}

}  // namespace chvox
