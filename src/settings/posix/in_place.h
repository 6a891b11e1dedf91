#pragma once
// The record written over the old one in the file itself, where a new copy
// cannot take its place.
#include "posix/file_system.h"
#include "settings/posix/opened_file.h"
#include "settings/posix/target.h"
#include "settings/store/storage.h"

namespace chvox {

// A single write of 343 bytes at offset 0 lies within the file's first disk
// sector, so a crash leaves one record or the other; then the file is cut to
// the record, flushed and closed, each of which can only fail late. Links,
// owner, mode and attributes stay what they were, being the same file's. A
// file-size limit below a record would stop the write part-way, so it is
// refused first.
StoreResult<RecordWritten> WriteInPlace(FileSystem& files, const Target& target, Existing& old,
                                        const RecordBytes& bytes);

}  // namespace chvox
