// A change of the settings file: writers take turns under the writers' lock,
// and each reads the file as it is once it holds the lock.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/store/settings_file.h"
#include "settings/store/store_steps.h"

namespace chvox {
namespace {

constexpr std::string_view kLockHeld = "another program holds the file's lock; nothing was written";
constexpr std::string_view kNothingWritten = "; nothing was written";

// The failure of a writer that gave up waiting: the file lock's is the
// file's; a lock file's names the lock file.
StoreFailure GiveUp(const StoragePlace& place, const LockWaitReason& why) {
  switch (why.block) {
    case LockBlock::kHeld:
      return Refusal(steps::kSaveLock, kLockHeld, place.Label());
    case LockBlock::kLockFileHeld:
      return Refusal(steps::kSaveLock,
                     "another program holds this lock file" + (why.holder.empty() ? "" : " (" + why.holder + ")") +
                         "; remove it if no program is writing" + std::string(kNothingWritten),
                     why.lockFile);
    case LockBlock::kNoLock:
      break;
  }
  const std::string noLocks = "the file system has no file locks (" + why.lockReason + ")";
  if (why.lockFile.empty()) return Refusal(steps::kSaveLock, noLocks + std::string(kNothingWritten), place.Label());
  return Refusal(
      steps::kSaveLock,
      noLocks + ", and this lock file cannot be made (" + why.fileReason + ")" + std::string(kNothingWritten),
      why.lockFile);
}

// Takes the writers' lock on the file, waiting as `wait` allows (`waited`
// counts on across tries). No writer ever goes on without it: where no lock
// can be taken at all, it waits as for a held one. False when the wait
// ended in a break, with nothing held.
StoreResult<bool> HoldLock(const StoragePlace& place, FileForChange& file, LockWait& wait,
                           std::chrono::milliseconds& waited) {
  for (;;) {
    const std::optional<LockWaitReason> why = file.TryLock();
    if (!why) return true;
    switch (wait.Pause(*why, waited)) {
      case LockWait::Next::kGoOn:
        break;
      case LockWait::Next::kGiveUp:
        return GiveUp(place, *why);
      case LockWait::Next::kBreak:
        return false;
    }
    waited += RetryAfter(why->block);
  }
}

// The record into the file: a missing file made anew; else a new copy
// swapped in, where the file has no other name and the copy can be made its
// like here; else written in place, which keeps all of that by keeping the
// file. Nothing when another writer made the missing file meanwhile.
StoreResult<std::optional<RecordWritten>> Write(StoragePlace& place, FileForChange* file, const RecordBytes& bytes) {
  if (file == nullptr) return place.SaveAsNew(bytes);
  if (file->OnlyName()) {
    StoreResult<std::optional<RecordWritten>> swapped = file->SwapIn(bytes);
    if (std::holds_alternative<StoreFailure>(swapped) || std::get<std::optional<RecordWritten>>(swapped))
      return swapped;
  }
  StoreResult<RecordWritten> written = file->WriteInPlace(bytes);
  if (const auto* failed = std::get_if<StoreFailure>(&written)) return *failed;
  return std::get<RecordWritten>(std::move(written));
}

// As many names as one second's backups may take.
constexpr unsigned kBackupNames = 100;

// The copy of the file a change keeps before it writes, named by the time
// read now, under the lock: backups then sort as they were made, whichever
// writer waited longest for the lock.
StoreResult<std::string> Backup(FileForChange& file, const StoragePlace& place, const SettingsFile& now,
                                const BackupClock& clock) {
  const LocalTime time = clock();
  std::vector<std::string> names;
  names.reserve(kBackupNames);
  for (unsigned taken = 0; taken < kBackupNames; ++taken) names.push_back(BackupName(place.Name(), time, taken));
  StoreResult<std::optional<std::string>> kept = file.KeepBackup(now, names);
  if (const auto* failed = std::get_if<StoreFailure>(&kept)) return *failed;
  if (auto& name = std::get<std::optional<std::string>>(kept)) return std::move(*name);
  return Refusal(steps::kSaveBackup, "every name for a backup at this second is taken; nothing was written",
                 place.Label());
}

}  // namespace

// The lock goes with the file (or is the lock file beside it), so it is held
// until the swap or the write in place is on disk: a writer that waited for
// it finds the name standing for the new file and starts again. Where that
// fails too, the change fails with the file as it was.
StoreResult<SettingsUpdate> UpdateSettingsFile(Storage& storage, const std::string& path, LockWait& wait,
                                               const RecordChange& change, const BackupClock& backup) {
  std::chrono::milliseconds waited{0};
  for (;;) {
    StoreResult<std::unique_ptr<StoragePlace>> found = storage.Find(path, FindFor::kChange);
    if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
    StoragePlace& place = *std::get<std::unique_ptr<StoragePlace>>(found);
    StoreResult<std::unique_ptr<FileForChange>> opened = place.OpenForChange();
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    FileForChange* const file = std::get<std::unique_ptr<FileForChange>>(opened).get();
    if (file != nullptr) {
      const StoreResult<bool> held = HoldLock(place, *file, wait, waited);
      if (const auto* failed = std::get_if<StoreFailure>(&held)) return *failed;
      if (!std::get<bool>(held)) return SettingsUpdate{.lateFailure = std::nullopt, .broken = true};
      const StoreResult<bool> named = file->StillNamed();
      if (const auto* failed = std::get_if<StoreFailure>(&named)) return *failed;
      if (!std::get<bool>(named)) continue;
    }
    place.RemoveLeftovers();
    const StoreResult<SettingsFile> now = file != nullptr ? file->Read() : SettingsFile{};
    if (const auto* failed = std::get_if<StoreFailure>(&now)) return *failed;
    const std::optional<RecordBytes> bytes = change(std::get<SettingsFile>(now));
    if (!bytes) return SettingsUpdate{};
    std::optional<std::string> kept;
    if (backup && file != nullptr) {
      StoreResult<std::string> made = Backup(*file, place, std::get<SettingsFile>(now), backup);
      if (const auto* failed = std::get_if<StoreFailure>(&made)) return *failed;
      kept = std::get<std::string>(std::move(made));
    }
    const StoreResult<std::optional<RecordWritten>> written = Write(place, file, *bytes);
    if (const auto* failed = std::get_if<StoreFailure>(&written)) return *failed;
    if (const auto& done = std::get<std::optional<RecordWritten>>(written))
      return SettingsUpdate{.lateFailure = done->lateFailure, .broken = false, .backup = std::move(kept)};
    // Another writer made the file meanwhile: it is read under the lock, and
    // changed, as any file there.
  }
}

}  // namespace chvox
