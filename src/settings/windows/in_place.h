#pragma once
// The record written over the file's own, through the handle the change
// opened, where a new copy cannot take the file's place.
#include "settings/store/storage.h"
#include "settings/windows/opened_file.h"
#include "settings/windows/target.h"

namespace chvox {

// The record over the file's first bytes, then the file cut to it, flushed
// and closed (which lets the lock go); each step after the record is in can
// only fail late.
StoreResult<RecordWritten> WriteInPlace(win32::Files& files, const WindowsTarget& target, Existing& old,
                                        const RecordBytes& bytes);

}  // namespace chvox
