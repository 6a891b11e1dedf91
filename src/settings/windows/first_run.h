#pragma once
// The first run: the settings file made anew with the first-run defaults.
#include <optional>

#include "settings/store/storage.h"
#include "settings/windows/target.h"
#include "win32/files.h"

namespace chvox {

// The file did not open, so it is made holding `bytes`, written whole and
// closed before it gets its name, and named only while the name is free
// (MoveFileExW without replacing), so a reader never finds it part-made and
// a file another writer made at the same instant is never overwritten.
// Gives the new file open for reading and writing, or nothing when the name
// was taken meanwhile. A file this run named is removed again when the run
// cannot open it, so a failed start leaves the directory as it was.
StoreResult<std::optional<win32::OwnedHandle>> CreateWithFirstRunDefaults(win32::Files& files,
                                                                          const WindowsTarget& here,
                                                                          const RecordBytes& bytes);

// What took the name meanwhile, when it is not another writer's new file to
// open instead: a file that was there all along but could not be opened
// (`openError`, the load's open error, is the reason that stands), or a link
// that leads nowhere, left alone.
std::optional<StoreFailure> RefuseTakenName(win32::Files& files, const WindowsTarget& here, win32::Error openError);

}  // namespace chvox
