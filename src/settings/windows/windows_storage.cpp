/*
 * Resolves a path to a place, and through that place opens the settings file for a change or a
 * load, or makes it. The objects here hold the state (the Win32 calls chosen, the target, the open
 * handle) and hand it to the functions that do each step. A result is a failure, a value, or a
 * null or empty one where there was no file or the step did not apply. The place must outlive the
 * files it opens for change, which refer to its target.
 */
#include "settings/windows/windows_storage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "settings/store/store_steps.h"
#include "settings/windows/backup_copy.h"
#include "settings/windows/first_run.h"
#include "settings/windows/in_place.h"
#include "settings/windows/leftovers.h"
#include "settings/windows/new_copy.h"
#include "settings/windows/opened_file.h"
#include "settings/windows/swap_in.h"
#include "settings/windows/target.h"
#include "settings/windows/windows_failure.h"
#include "settings/windows/writers_lock.h"

namespace chvox {
namespace {

// Holds the open handle and the size the file is to be read with. The label is a copy, because
// OpenForReading's target is a local that is gone before the reader is.
class WindowsFileForReading final : public FileForReading {
 public:
  WindowsFileForReading(win32::Files& files, win32::OwnedHandle handle, uint64_t size, std::string label)
      : files_(files), handle_(std::move(handle)), size_(size), label_(std::move(label)) {}

  SettingsFile Read() override { return ReadOnce(files_, handle_.get(), size_); }
  std::optional<StoreFailure> Close() override {
    if (const win32::Error error = handle_.Close()) return Win32Failure(steps::kLoadClose, error, label_);
    return std::nullopt;
  }

 private:
  win32::Files& files_;
  win32::OwnedHandle handle_;
  uint64_t size_;
  std::string label_;
};

// Takes the handle over from `opened`. No file becomes a null reader, which is a success; callers
// have returned their failures before this.
std::unique_ptr<FileForReading> ForReading(win32::Files& files, std::optional<Existing> opened,
                                           const WindowsTarget& at) {
  if (!opened) return nullptr;
  return std::make_unique<WindowsFileForReading>(files, std::move(opened->handle), opened->info.size, at.label);
}

// One opened file through a whole change: the lock, the check of the name, the read, the backup
// and the save all work on the same old_, so they speak of the file that was opened and not of
// whatever the name holds later.
class WindowsFileForChange final : public FileForChange {
 public:
  WindowsFileForChange(win32::Files& files, const WindowsTarget& target, Existing old)
      : files_(files), target_(target), old_(std::move(old)) {}

  std::optional<LockWaitReason> TryLock() override { return TryWritersLock(files_, old_); }
  StoreResult<bool> StillNamed() override { return chvox::StillNamed(files_, target_, old_); }
  StoreResult<SettingsFile> Read() override { return ReadExisting(files_, target_, old_); }
  // With a second hard link the count is 2 and this is false: a swap would put the new copy under
  // this name alone and leave the other name with the old record.
  bool OnlyName() const override { return old_.info.links == 1; }
  // A swap that goes through closes old_'s handle, and the writers' lock goes with it, so whatever
  // needs either must come first.
  StoreResult<std::optional<RecordWritten>> SwapIn(const RecordBytes& bytes) override {
    return SaveByReplace(files_, target_, old_, bytes);
  }
  StoreResult<RecordWritten> WriteInPlace(const RecordBytes& bytes) override {
    return chvox::WriteInPlace(files_, target_, old_, bytes);
  }
  StoreResult<std::optional<std::string>> KeepBackup(const SettingsFile& now,
                                                     std::span<const std::string> names) override {
    return chvox::KeepBackup(files_, target_, old_, now, names);
  }

 private:
  win32::Files& files_;
  // Refers to the WindowsPlace's own target, not a copy.
  const WindowsTarget& target_;
  Existing old_;
};

class WindowsPlace final : public StoragePlace {
 public:
  WindowsPlace(win32::Files& files, WindowsTarget target) : files_(files), target_(std::move(target)) {}

  const std::string& Label() const override { return target_.label; }

  StoreResult<std::unique_ptr<FileForChange>> OpenForChange() override {
    StoreResult<std::optional<Existing>> opened = OpenExisting(files_, target_);
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    // A reference into the result, so that the handle can be moved out of it below.
    std::optional<Existing>& old = std::get<std::optional<Existing>>(opened);
    if (!old) return nullptr;
    return std::make_unique<WindowsFileForChange>(files_, target_, std::move(*old));
  }

  // The same probe as for a backup; only the step a failure is reported as differs.
  std::optional<StoreFailure> MayCreate() override { return MayAddFile(files_, target_, steps::kSaveCreate); }
  std::optional<StoreFailure> MayKeepBackup() override { return MayAddFile(files_, target_, steps::kSaveBackup); }
  const std::string& Name() const override { return target_.name; }

  void RemoveLeftovers() override { chvox::RemoveLeftovers(files_, target_); }

  StoreResult<std::optional<RecordWritten>> SaveAsNew(const RecordBytes& bytes) override {
    return chvox::SaveAsNew(files_, target_, bytes);
  }

  StoreResult<std::unique_ptr<FileForReading>> OpenForLoad() override {
    // Leaves in openError_ why the open failed, for CreateForLoad to use; so a load opens first
    // and creates after.
    StoreResult<std::optional<Existing>> opened = OpenForOneRead(files_, target_, ReadFor::kLoad, openError_);
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    return ForReading(files_, std::get<std::optional<Existing>>(std::move(opened)), target_);
  }

  StoreResult<std::unique_ptr<FileForReading>> CreateForLoad(const RecordBytes& bytes) override {
    StoreResult<std::optional<win32::OwnedHandle>> made = CreateWithFirstRunDefaults(files_, target_, bytes);
    if (const auto* failed = std::get_if<StoreFailure>(&made)) return *failed;
    // The reader takes the handle this gave, with kRecordSize as the size, so the name is not
    // opened a second time here.
    if (auto& handle = std::get<std::optional<win32::OwnedHandle>>(made))
      return std::make_unique<WindowsFileForReading>(files_, std::move(*handle), kRecordSize, target_.label);
    // Nothing was made: the error kept from OpenForLoad goes into deciding whether that is a
    // failure. If not, the caller gets null.
    if (std::optional<StoreFailure> refused = RefuseTakenName(files_, target_, openError_)) return *std::move(refused);
    return nullptr;
  }

 private:
  win32::Files& files_;
  WindowsTarget target_;
  win32::Error openError_ = win32::kNoError;  // why the load's last open failed
};

}  // namespace

StoreResult<std::unique_ptr<StoragePlace>> WindowsStorage::Find(const std::string& path, FindFor purpose) {
  // The place keeps the calls picked here, so whatever a dry run does through it later goes
  // through reading_ too. A dry run's failures carry the save's steps, as only a load has its own.
  win32::Files& files = purpose == FindFor::kDryRun ? static_cast<win32::Files&>(reading_) : files_;
  StoreResult<WindowsTarget> found = FindTarget(files, path, purpose == FindFor::kLoad ? kLoadFind : kSaveFind);
  if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
  return std::make_unique<WindowsPlace>(files, std::get<WindowsTarget>(std::move(found)));
}

StoreResult<std::unique_ptr<FileForReading>> WindowsStorage::OpenForReading(const std::string& path) {
  // No checks on the directory or the name here, unlike Find: trouble with the path shows at the
  // open. The open's error is not kept either, since no create follows.
  const WindowsTarget at = TargetAsNamed(reading_, path);
  win32::Error openError = win32::kNoError;
  StoreResult<std::optional<Existing>> opened = OpenForOneRead(reading_, at, ReadFor::kLooking, openError);
  if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
  return ForReading(reading_, std::get<std::optional<Existing>>(std::move(opened)), at);
}

StoreResult<std::string> WindowsStorage::ReadText(const std::string& path, size_t limit) {
  win32::Handle handle = win32::kInvalidHandle;
  if (const win32::Error error =
          files_.Open(path, win32::kGenericRead, win32::kShareAll, win32::Disposition::kOpenExisting, 0, handle))
    return Win32Failure(steps::kTextOpen, error, path);
  const win32::OwnedHandle file(files_, handle);
  std::string text;
  std::array<uint8_t, 4096> chunk{};
  // The text may come back longer than `limit`, by at most one chunk, which is how a caller can
  // tell that there was too much. With a limit of 4096, a file of exactly 4096 bytes is read once,
  // then once more to meet its end; a longer one returns with more than 4096.
  while (text.size() <= limit) {
    size_t got = 0;
    // A failed read drops the text gathered so far.
    if (const win32::Error error = files_.Read(handle, chunk, got)) return Win32Failure(steps::kTextRead, error, path);
    if (got == 0) break;
    text.append(reinterpret_cast<const char*>(chunk.data()), got);
  }
  return text;
}

// A path whose attributes cannot be had, missing or refused, counts as no directory.
bool WindowsStorage::NamesDirectory(const std::string& path) {
  uint32_t attributes = 0;
  return files_.Attributes(path, attributes) == win32::kNoError && (attributes & win32::kAttributeDirectory) != 0;
}

}  // namespace chvox
