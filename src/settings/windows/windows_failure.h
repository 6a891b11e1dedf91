#pragma once
// A Win32 error as the store's failures carry it: the DOS number the POSIX
// storage gives for the errno of the same trouble, and the system's words.
#include <string_view>

#include "settings/store/storage.h"
#include "win32/files.h"

namespace chvox {

// 2 (file not found); 3 (path not found, a name too long); 4 (too many open
// files); 5 (access denied, a sharing or lock violation, a write-protected
// disk, a name already taken); any other 100 or 101 by the step's direction.
int DosNumber(win32::Error error, IoDirection direction);

// The failure of `step` with `error`, in the system's words (ErrorText).
StoreFailure Win32Failure(const IoStep& step, win32::Error error, std::string_view file);
// The record is in, and `step` failed after with `error`.
RecordWritten Win32FailedLate(const IoStep& step, win32::Error error, std::string_view file);

// Failures that say the disk or the system is in trouble, not that this
// directory or file forbids a replacement: a save stops there rather than
// write in place.
bool IsResourceError(win32::Error error);

}  // namespace chvox
