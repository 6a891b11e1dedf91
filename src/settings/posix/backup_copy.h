#pragma once
// The copy of the settings file a change keeps before it replaces the file:
// beside it, under a name of the caller's, made as a new copy is.
#include <optional>
#include <span>
#include <string>

#include "posix/file_system.h"
#include "settings/posix/opened_file.h"
#include "settings/posix/target.h"
#include "settings/store/file_record.h"

namespace chvox {

// The file's bytes as they are: `now`, the record as a change read it
// through the file's descriptor, and all the file holds after it, read on
// from there. Written whole and flushed while the copy has no name, so that
// no one ever finds it half made, with the file's permissions (and its owner
// and group where this user may give them; where the group cannot be the
// file's, none of the group's, so that no other group may read it); then
// named, beside the file, the first of `names` that is free (a name is
// never replaced, nor a link at it followed). The name made, as the
// operator would spell it from where the path started; nothing when every
// one is taken.
StoreResult<std::optional<std::string>> KeepBackup(FileSystem& files, const Target& target, const Existing& old,
                                                   const SettingsFile& now, std::span<const std::string> names);

// For a dry run: whether such a copy could be made beside the file (write
// and search permission on its directory).
std::optional<StoreFailure> MayKeepBackup(FileSystem& files, const Target& target);

}  // namespace chvox
