#pragma once
// Reading and writing the settings file, with no console in it: the editor's
// load and save steps and chvoxctl both stand on these two operations. A
// failed step is their result (settings/store_failure.h), for the program to
// word.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "posix/file_system.h"
#include "settings/store/lock_wait.h"
#include "settings/store/settings_record.h"
#include "settings/store/store_failure.h"

namespace chvox {

inline constexpr const char* kSettingsFileName = "CHVOX.CFG";

struct SettingsFile {
  bool exists = false;   // false: missing, and not created
  bool created = false;  // made by this read with the first-run defaults
  RecordBytes bytes{};   // the file's first bytes, zeros past what was read
  size_t length = 0;     // how many of them were read: kRecordSize for a whole record
  uint64_t size = 0;     // how many bytes the file holds
  int readError = 0;     // the errno of a read that failed: nothing is known of the record
  bool Whole() const { return length == kRecordSize; }
};

// Reads the record at `path`. A file that does not exist is made with the
// first-run defaults when `create` is set (and read back; `path` is then a
// name in the working directory); else the file is only opened for reading,
// and reported missing. A file that is not
// a regular file is refused. A read that fails is reported in `readError`.
StoreResult<SettingsFile> ReadSettingsFile(FileSystem& files, const std::string& path, bool create);

// The file as a change would find it, for a dry run that must fail where the
// change would: the path followed and the file opened for reading and
// writing as a change does (a missing file: its directory asked whether a
// file may be made there), then read; no lock is taken and nothing is
// written or removed. The failed step is the one the change would fail at,
// in its words. (A file that opens for writing in a directory that takes no
// new file is saved in place: no failure.)
StoreResult<SettingsFile> ReadSettingsFileForChange(FileSystem& files, const std::string& path);

// The record to write, given the file as it reads under the lock (not
// `exists` when there is none); nothing to leave the file as it is.
using RecordChange = std::function<std::optional<RecordBytes>(const SettingsFile& now)>;

// A change that reached the file (or that had nothing to write), or that
// the wait for the lock broke off.
struct SettingsUpdate {
  // A step that failed once the record was in the file (a close, a flush,
  // the cut to the record's size): the change is made and the file holds
  // the new record, but it may not survive a power loss.
  std::optional<StoreFailure> lateFailure;
  // The wait for the lock ended in a break (LockWait::Next::kBreak): nothing
  // was read or written, and no step failed.
  bool broken = false;
};

// Every change of the file goes through here, so that writers take turns:
// with the writers' lock held (waiting as `wait` allows), the file is read
// as it is now, `change` gives the record, and the record replaces the
// file's whole content; the lock is let go once the record is on disk. The
// lock is the file's flock, or on a file system without locks the lock file
// beside it (settings/store/lock_file.h); nothing is written without one. A
// failed step before the record is in the file is the result, with the file
// as it was: a file that cannot be read then fails with nothing written.
StoreResult<SettingsUpdate> UpdateSettingsFile(FileSystem& files, const std::string& path, LockWait& wait,
                                               const RecordChange& change);

}  // namespace chvox
