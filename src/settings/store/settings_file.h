#pragma once
// Reading and writing the settings file, with no console and no platform in
// it: the editor's load and save steps and chvoxctl both stand on these
// operations, run as steps of a storage (settings/store/storage.h). A failed
// step is their result (settings/store/store_failure.h), for the program to
// word.
#include <functional>
#include <string>

#include "settings/store/backup_name.h"
#include "settings/store/file_record.h"
#include "settings/store/lock_wait.h"
#include "settings/store/storage.h"

namespace chvox {

// The local time a backup is named by, from the program: the store reads no
// clock of its own.
using BackupClock = std::function<LocalTime()>;

// Reads the record at `path`. A file that does not exist is made with the
// first-run defaults when `create` is set (and read back; `path` is then
// followed as a save follows it, by the link rule for every link on the
// way); else the file is only opened for reading, and reported missing. A
// file that is not a regular file is refused. A read that fails is reported
// in `readReason`.
StoreResult<SettingsFile> ReadSettingsFile(Storage& storage, const std::string& path, bool create);

// The file as a change would find it, for a dry run that must fail where the
// change would: the path followed and the file opened for reading and
// writing as a change does (a missing file: its directory asked whether a
// file may be made there), then read; no lock is taken and nothing is
// written or removed. The failed step is the one the change would fail at,
// in its words. (A file that opens for writing in a directory that takes no
// new file is saved in place: no failure.)
StoreResult<SettingsFile> ReadSettingsFileForChange(Storage& storage, const std::string& path);

// Every change of the file goes through here, so that writers take turns:
// with the writers' lock held (waiting as `wait` allows), the file is read
// as it is now, `change` gives the record, and the record replaces the
// file's whole content; the lock is let go once the record is on disk. The
// lock is the storage's (the POSIX storage's is the file's flock, or on a
// file system without locks a lock file beside it); nothing is written
// without one. A
// failed step before the record is in the file is the result, with the file
// as it was: a file that cannot be read then fails with nothing written.
//
// With `backup`, a change that replaces a file first keeps a copy of it as
// it was, read under the lock, beside it (Storage's KeepBackup), named
// "CHVOX.CFG.YYYYMMDD-HHMMSS~" from the local time `backup` gives at that
// moment (".1", ".2", ... before the "~" while a name is taken); where it
// cannot be made, the change fails with nothing written.
StoreResult<SettingsUpdate> UpdateSettingsFile(Storage& storage, const std::string& path, LockWait& wait,
                                               const RecordChange& change, const BackupClock& backup = nullptr);

// For a dry run of a change that would keep a backup: whether the copy
// could be made beside the file `path` leads to, failing as the change
// would.
std::optional<StoreFailure> MayKeepBackup(Storage& storage, const std::string& path);

}  // namespace chvox
