#pragma once
// The first run: the settings file made anew with the first-run defaults.
#include <optional>

#include "posix/file_system.h"
#include "posix/seam_descriptor.h"
#include "settings/posix/target.h"
#include "settings/store/storage.h"

namespace chvox {

// The file did not open, so it is made holding `bytes`, written whole
// before it gets its name, and named only while the name is free, so a
// reader never finds it part-made and a file another writer made at the
// same instant is never overwritten. Gives the new file open for reading and
// writing, or nothing when the name was taken meanwhile. A file this run
// named is removed again when the run cannot finish making it, so a failed
// start leaves the directory as it was.
StoreResult<std::optional<SeamDescriptor>> CreateWithFirstRunDefaults(FileSystem& files, const Target& here,
                                                                      const RecordBytes& bytes);

// What took the name meanwhile, when it is not another writer's new file to
// open instead: a file that was there all along but could not be opened
// (`openError`, the open's errno, is the reason that stands), or a link that
// leads nowhere, left alone.
std::optional<StoreFailure> RefuseTakenName(FileSystem& files, const Target& here, int openError);

}  // namespace chvox
