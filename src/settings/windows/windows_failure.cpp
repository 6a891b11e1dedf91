/*
 * Sorts Win32 errors two ways for the store: into the DOS number a failure carries, and by whether
 * a save has to stop or may fall back to writing in place.
 */
#include "settings/windows/windows_failure.h"

#include <string>

#include "win32/error_text.h"

namespace chvox {

int DosNumber(win32::Error error, IoDirection direction) {
  switch (error) {
    case win32::kFileNotFound:
      return 2;
    case win32::kPathNotFound:
    case win32::kFilenameTooLong:  // ENAMETOOLONG
      return 3;
    case win32::kTooManyOpenFiles:
      return 4;
    case win32::kAccessDenied:
    case win32::kSharingViolation:  // another program holds the file
    case win32::kLockViolation:
    case win32::kWriteProtect:  // EROFS
    case win32::kFileExists:    // EEXIST
    case win32::kAlreadyExists:
      return 5;
    default:
      // A full disk has no number of its own: it gives 101 at a writing step, 100 at a reading
      // one.
      return direction == IoDirection::kRead ? 100 : 101;
  }
}

StoreFailure Win32Failure(const IoStep& step, win32::Error error, std::string_view file) {
  return {step, DosNumber(error, step.direction), win32::ErrorText(error), std::string(file)};
}

// The failure travels inside RecordWritten, so the save still counts as done.
RecordWritten Win32FailedLate(const IoStep& step, win32::Error error, std::string_view file) {
  return {Win32Failure(step, error, file)};
}

// Access denied and a sharing violation give false, which lets SaveByReplace return nothing when
// its new copy cannot be made.
bool IsResourceError(win32::Error error) {
  switch (error) {
    case win32::kTooManyOpenFiles:
    case win32::kNotEnoughMemory:
    case win32::kOutOfMemory:
    case win32::kNotReady:
    case win32::kCrc:
    case win32::kHandleDiskFull:
    case win32::kDiskFull:
    case win32::kFileTooLarge:
    case win32::kIoDevice:
    case win32::kDiskQuotaExceeded:
      return true;
    default:
      return false;
  }
}

}  // namespace chvox
