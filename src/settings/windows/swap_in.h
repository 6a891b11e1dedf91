#pragma once
// The atomic save on Windows: a new copy beside the file, written whole and
// flushed, then swapped in by ReplaceFileW, which gives it the file's
// attributes and security descriptor.
#include <optional>

#include "settings/store/storage.h"
#include "settings/windows/opened_file.h"
#include "settings/windows/target.h"

namespace chvox {

// Nothing, with the file as it was, where a swap cannot keep the file as it
// is: the name is a link (the swap would put a file in the link's place),
// this user may not delete the file (the probe: an open for DELETE access),
// or the replace is refused (another program holds the file open without
// delete sharing). The caller then writes in place. A failure when the disk
// or the system is in trouble. Once the copy is in, closing the old file
// (and its lock) can only fail late.
StoreResult<std::optional<RecordWritten>> SaveByReplace(win32::Files& files, const WindowsTarget& target, Existing& old,
                                                        const RecordBytes& bytes);

}  // namespace chvox
