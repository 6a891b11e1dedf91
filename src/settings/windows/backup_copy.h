#pragma once
// The copy of the settings file a change keeps before it replaces the file:
// beside it, under a name of the caller's, made as a new copy is.
#include <optional>
#include <span>
#include <string>

#include "settings/store/file_record.h"
#include "settings/windows/opened_file.h"
#include "settings/windows/target.h"

namespace chvox {

// The file's bytes as they are: `now`, the record as the change read it
// through the file's handle, and all the file holds after it, read on from
// there. Written whole, flushed and closed under the new copies' name, so
// that no one finds it half made under its own; then named, beside the
// file, the first of `names` that is free (a name is never replaced). It
// has the permissions the directory gives its new files. The name made, as
// the operator would spell it from where the path started; nothing when
// every one is taken.
StoreResult<std::optional<std::string>> KeepBackup(win32::Files& files, const WindowsTarget& target,
                                                   const Existing& old, const SettingsFile& now,
                                                   std::span<const std::string> names);

// For a dry run: whether a file could be made in the file's directory
// (the system asked for the right to add a file there), failing as `step`.
std::optional<StoreFailure> MayAddFile(win32::Files& files, const WindowsTarget& target, const IoStep& step);

}  // namespace chvox
