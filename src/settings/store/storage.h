#pragma once
// The seam under the settings store: where the settings file lives, as the
// store's own steps. Find the file a path leads to, open it, take the
// writers' lock, check that the name still stands for it, read it, write a
// new copy and swap it in or write in place, clear what killed saves left,
// make it on the first run. The store's logic runs the steps
// (settings/store/settings_file.h): the order, the loop of a change, the
// wait for the lock, the race of two first runs. A platform gives the steps:
// settings/posix/ over the POSIX file seam.
//
// Each step gives its result, or the failure that stopped it, named by its
// step (settings/store/store_steps.h) and worded for the operator.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/store/file_record.h"
#include "settings/store/lock_wait.h"
#include "settings/store/settings_record.h"
#include "settings/store/store_failure.h"

namespace chvox {

// The record is in the file. A failed step after that (a close, a flush, the
// cut to the record's size) no longer undoes the change: it is the change's
// late failure, and the steps after it are left undone.
struct RecordWritten {
  std::optional<StoreFailure> lateFailure;
};
// The record is in, and `step` failed after with the errno `error`.
inline RecordWritten FailedLate(const IoStep& step, int error, std::string_view file) {
  return {FailureOf(step, error, file)};
}

// The settings file opened for the one read of the editor's start or of a
// reading command.
class FileForReading {
 public:
  virtual ~FileForReading() = default;
  // The record as far as it reads: a read that fails says why in `readReason`, with
  // nothing known of the record. `exists` is set; `created` is the caller's.
  virtual SettingsFile Read() = 0;
  // Closed once read: a close that fails fails the read.
  virtual std::optional<StoreFailure> Close() = 0;
};

// The file there as a change finds it, open for reading and writing; valid
// while the place it was opened at is.
class FileForChange {
 public:
  virtual ~FileForChange() = default;
  // The writers' lock, tried once without waiting: nothing once it is held
  // (until this file goes), else why not.
  virtual std::optional<LockWaitReason> TryLock() = 0;
  // Whether the name still stands for this file, once the lock is held: a
  // writer that held it may have swapped its copy in, or removed the file.
  virtual StoreResult<bool> StillNamed() = 0;
  // The record as the file holds it now.
  virtual StoreResult<SettingsFile> Read() = 0;
  // False while the file has other names as well (hard links), which a new
  // copy in its place would part it from.
  virtual bool OnlyName() const = 0;
  // A new copy holding `bytes`, made the file's like (owner, group, mode,
  // attributes) and swapped in for it. Nothing when it cannot be here (the
  // file is as it was, and the record goes in place); a failure when the
  // disk or the system is in trouble.
  virtual StoreResult<std::optional<RecordWritten>> SwapIn(const RecordBytes& bytes) = 0;
  // `bytes` written over the file's record, and the file cut to it.
  virtual StoreResult<RecordWritten> WriteInPlace(const RecordBytes& bytes) = 0;
  // Before the change is written: a copy of the file as it is, `now` being
  // what Read gave (the copy holds all the file holds, past the record too),
  // made whole with the file's permissions before it has a name, and named
  // beside the file the first of `names` that is free; a name is never
  // replaced. The name made, as the operator would spell it from where the
  // path started; nothing when every one is taken.
  virtual StoreResult<std::optional<std::string>> KeepBackup(const SettingsFile& now,
                                                             std::span<const std::string> names) = 0;
};

// A place a path led to: a name in a directory, where the settings file is
// or is to be made.
class StoragePlace {
 public:
  virtual ~StoragePlace() = default;
  // The path as failures name it, with where its links lead.
  virtual const std::string& Label() const = 0;

  // The file there, for a change; null when there is none.
  virtual StoreResult<std::unique_ptr<FileForChange>> OpenForChange() = 0;
  // For a dry run where there is no file: whether a change could make one.
  virtual std::optional<StoreFailure> MayCreate() = 0;
  // For a dry run of a change that keeps a backup: whether one could be
  // made here, beside the file.
  virtual std::optional<StoreFailure> MayKeepBackup() = 0;
  // The file's own name in its directory, its links followed: what its
  // backups' names start from.
  virtual const std::string& Name() const = 0;
  // Removes the copies that saves killed before their swap left here.
  virtual void RemoveLeftovers() = 0;
  // A missing file made holding `bytes`, written whole before it has the
  // file's name and named only while the name is free. Nothing when another
  // writer made the file meanwhile: the change starts again, on that file.
  virtual StoreResult<std::optional<RecordWritten>> SaveAsNew(const RecordBytes& bytes) = 0;

  // The editor's start: the file there, opened for reading and writing (the
  // editor will save it); null when there is none to open.
  virtual StoreResult<std::unique_ptr<FileForReading>> OpenForLoad() = 0;
  // The first run, after OpenForLoad found none: the file made holding
  // `bytes` as SaveAsNew makes it, and opened. Null when the name was taken
  // meanwhile by another writer's file, which OpenForLoad then opens; a name
  // taken by what cannot be opened fails.
  virtual StoreResult<std::unique_ptr<FileForReading>> CreateForLoad(const RecordBytes& bytes) = 0;
};

// What a walk along a path is for.
enum class FindFor : uint8_t {
  kLoad,    // the editor's start: a failed walk names the load's steps
  kChange,  // a change
  // A change's first steps only: nothing opened at the place can write,
  // make or remove a file.
  kDryRun,
};

class Storage {
 public:
  virtual ~Storage() = default;
  // The place `path` leads to, its symbolic links followed one at a time
  // (the links among its directories too), each only where the link rule
  // allows: a link in a sticky directory that anyone may write is followed
  // only when it is this user's or the directory owner's.
  virtual StoreResult<std::unique_ptr<StoragePlace>> Find(const std::string& path, FindFor purpose) = 0;
  // `path` as it is named, opened for reading only and without waiting (a
  // FIFO), for a reading command or the editor's second look; null when
  // there is no file. Nothing opened so can change a file.
  virtual StoreResult<std::unique_ptr<FileForReading>> OpenForReading(const std::string& path) = 0;
  // Another file, read whole: until its end, or until more than `limit`
  // bytes are in.
  virtual StoreResult<std::string> ReadText(const std::string& path, size_t limit) = 0;
  // Whether `path`, its links followed, is a directory.
  virtual bool NamesDirectory(const std::string& path) = 0;
};

}  // namespace chvox
