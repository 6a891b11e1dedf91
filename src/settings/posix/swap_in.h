#pragma once
// A new copy of the file, made its like and renamed over its name.
#include <optional>

#include "posix/file_system.h"
#include "settings/posix/opened_file.h"
#include "settings/posix/target.h"
#include "settings/store/storage.h"

namespace chvox {

// Replaced by rename only when the new file cannot be told from the old one:
// a regular file whose owner, group, mode and extended attributes the new
// copy takes exactly, in a directory where the copy can be made and renamed.
// Any failure that says it cannot be so here (rather than that the disk is
// in trouble) gives nothing, with the copy removed and the file as it was.
StoreResult<std::optional<RecordWritten>> SaveByRename(FileSystem& files, const Target& target, const Existing& old,
                                                       const RecordBytes& bytes);

}  // namespace chvox
