#pragma once
// The settings file opened where the walk led: for a change, open for
// reading and writing, the lock taken on it and the record read through it;
// or for the one read of the editor's start or of a reading command.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "posix/file_system.h"
#include "posix/seam_descriptor.h"
#include "settings/posix/target.h"
#include "settings/store/file_record.h"

namespace chvox {

inline constexpr std::string_view kNotRegular = "not a regular file";

// The file as it is before the change: the open asks the system whether this
// user may write it, the lock is taken on it, the record is read through it
// under the lock, and an in-place save writes through it.
struct Existing {
  SeamDescriptor fd;
  struct stat info {};
};

// The file there, or nothing when there is none.
StoreResult<std::optional<Existing>> OpenExisting(FileSystem& files, const Target& target);
// The record as the file holds it, through the descriptor a change writes
// through: under the lock for a change.
StoreResult<SettingsFile> ReadExisting(FileSystem& files, const Target& target, const Existing& old);
// False when, once the lock is held, the name no longer stands for the file
// (another writer renamed its copy over it, or removed it).
StoreResult<bool> StillNamed(FileSystem& files, const Target& target, const Existing& old);

// Whom the one read is for: the editor's start opens for reading and
// writing, as it will save the file (the walk found `at`, so it names no
// link then); a reading command opens for reading only.
enum class ReadFor : uint8_t { kLoad, kLooking };

// The file open for its one read, and its size; nothing when there is none
// to open, with `openError` the open's errno (ENOENT; or another, where the
// name could not be examined either).
StoreResult<std::optional<Existing>> OpenForOneRead(FileSystem& files, const Target& at, ReadFor reader,
                                                    int& openError);
// The record as far as it reads, the file `size` bytes long; a read that
// fails is the file's readReason.
SettingsFile ReadOnce(FileSystem& files, int fd, uint64_t size);

}  // namespace chvox
