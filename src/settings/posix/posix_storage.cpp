/*
 * Carries the store's steps out on one settings file and holds what has to last from step to step:
 * the target, the open descriptor and the lock. Find walks the path and yields a place; the place
 * opens the file for a change or for the load, and the object it returns does the rest through
 * that descriptor. Which file system a place works on is settled in Find and passed to what it
 * opens. A file opened for a change refers to its place's target, so the place must outlive it.
 */
#include "settings/posix/posix_storage.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "posix/seam_descriptor.h"
#include "settings/posix/backup_copy.h"
#include "settings/posix/first_run.h"
#include "settings/posix/in_place.h"
#include "settings/posix/leftovers.h"
#include "settings/posix/lock_file.h"
#include "settings/posix/new_copy.h"
#include "settings/posix/opened_file.h"
#include "settings/posix/swap_in.h"
#include "settings/posix/target.h"
#include "settings/posix/writers_lock.h"
#include "settings/store/store_steps.h"

namespace chvox {
namespace {

// Owns the descriptor until Close or destruction, and keeps its own copy of the label: the target
// in OpenForReading is a local, gone before Read is called.
class PosixFileForReading final : public FileForReading {
 public:
  PosixFileForReading(FileSystem& files, SeamDescriptor fd, uint64_t size, std::string label)
      : files_(files), fd_(std::move(fd)), size_(size), label_(std::move(label)) {}

  SettingsFile Read() override { return ReadOnce(files_, fd_.get(), size_); }
  std::optional<StoreFailure> Close() override {
    if (const int result = fd_.Close(); result < 0) return FailureOf(steps::kLoadClose, -result, label_);
    return std::nullopt;
  }

 private:
  FileSystem& files_;
  SeamDescriptor fd_;
  uint64_t size_;
  std::string label_;
};

std::unique_ptr<FileForReading> ForReading(FileSystem& files, std::optional<Existing> opened, const Target& at) {
  if (!opened) return nullptr;
  // The size is the one seen at the open, not what Read will get: a file longer than the record
  // keeps its full size here, while Read stops when its buffer is full.
  const auto size = static_cast<uint64_t>(opened->info.st_size);
  return std::make_unique<PosixFileForReading>(files, std::move(opened->fd), size, at.label);
}

// One change to a file that exists. The steps share old_, so they stay on the file that was opened
// even if its name passes to another. TryLock goes first, then StillNamed, then Read: a record
// read before the lock could be out of date by the time it is saved.
class PosixFileForChange final : public FileForChange {
 public:
  PosixFileForChange(FileSystem& files, const Target& target, Existing old)
      : files_(files), target_(target), old_(std::move(old)) {}

  std::optional<LockWaitReason> TryLock() override { return TryWritersLock(files_, target_, old_, lockFile_); }
  // The chvox:: is needed, as the member hides the free function of the same name.
  StoreResult<bool> StillNamed() override { return chvox::StillNamed(files_, target_, old_); }
  StoreResult<SettingsFile> Read() override { return ReadExisting(files_, target_, old_); }
  // With two links, a rename would give one name the new content and leave the other on the old.
  bool OnlyName() const override { return old_.info.st_nlink == 1; }
  StoreResult<std::optional<RecordWritten>> SwapIn(const RecordBytes& bytes) override {
    // Nothing means that the file could not be replaced by a like copy and is untouched; a full
    // disk, say, is a failure instead.
    return SaveByRename(files_, target_, old_, bytes);
  }
  StoreResult<RecordWritten> WriteInPlace(const RecordBytes& bytes) override {
    return chvox::WriteInPlace(files_, target_, old_, bytes);
  }
  StoreResult<std::optional<std::string>> KeepBackup(const SettingsFile& now,
                                                     std::span<const std::string> names) override {
    return chvox::KeepBackup(files_, target_, old_, now, names);
  }

 private:
  FileSystem& files_;
  const Target& target_;
  Existing old_;
  // After the file, so that a lock file goes before the file is closed.
  std::optional<LockFile> lockFile_;
};

// Keeps the directory's descriptor in target_, so that later steps work in the directory the walk
// found, wherever the path leads by then. OpenForLoad must run before CreateForLoad, which uses
// the openError_ it leaves.
class PosixPlace final : public StoragePlace {
 public:
  PosixPlace(FileSystem& files, Target target) : files_(files), target_(std::move(target)) {}

  const std::string& Label() const override { return target_.label; }

  StoreResult<std::unique_ptr<FileForChange>> OpenForChange() override {
    StoreResult<std::optional<Existing>> opened = OpenExisting(files_, target_);
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    std::optional<Existing>& old = std::get<std::optional<Existing>>(opened);
    if (!old) return nullptr;
    return std::make_unique<PosixFileForChange>(files_, target_, std::move(*old));
  }

  // Where the change would make its copy (O_TMPFILE or a named file, both
  // needing write and search permission on the directory), the directory is
  // asked instead.
  std::optional<StoreFailure> MayCreate() override {
    // This question passes through the read-only view, so a dry run gets a real answer where
    // making the copy would only give EROFS.
    if (const int result = files_.AccessAt(target_.directory.get(), ".", W_OK | X_OK); result < 0)
      return FailureOf(steps::kSaveCreate, -result, target_.label);
    return std::nullopt;
  }

  std::optional<StoreFailure> MayKeepBackup() override { return chvox::MayKeepBackup(files_, target_); }
  const std::string& Name() const override { return target_.name; }

  void RemoveLeftovers() override { chvox::RemoveLeftovers(files_, target_); }

  StoreResult<std::optional<RecordWritten>> SaveAsNew(const RecordBytes& bytes) override {
    return chvox::SaveAsNew(files_, target_, bytes);
  }

  StoreResult<std::unique_ptr<FileForReading>> OpenForLoad() override {
    StoreResult<std::optional<Existing>> opened = OpenForOneRead(files_, target_, ReadFor::kLoad, openError_);
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    return ForReading(files_, std::get<std::optional<Existing>>(std::move(opened)), target_);
  }

  StoreResult<std::unique_ptr<FileForReading>> CreateForLoad(const RecordBytes& bytes) override {
    StoreResult<std::optional<SeamDescriptor>> made = CreateWithFirstRunDefaults(files_, target_, bytes);
    if (const auto* failed = std::get_if<StoreFailure>(&made)) return *failed;
    // The size is given as kRecordSize, without a stat. An empty result is not yet a failure:
    // RefuseTakenName gets the earlier open's error and may make it one, otherwise the caller gets
    // null.
    if (auto& fd = std::get<std::optional<SeamDescriptor>>(made))
      return std::make_unique<PosixFileForReading>(files_, std::move(*fd), kRecordSize, target_.label);
    if (std::optional<StoreFailure> refused = RefuseTakenName(files_, target_, openError_)) return *std::move(refused);
    return nullptr;
  }

 private:
  FileSystem& files_;
  Target target_;
  int openError_ = 0;  // why the load's last open failed
};

}  // namespace

StoreResult<std::unique_ptr<StoragePlace>> PosixStorage::Find(const std::string& path, FindFor purpose) {
  FileSystem& files = purpose == FindFor::kDryRun ? static_cast<FileSystem&>(reading_) : files_;
  StoreResult<Target> found = FindTarget(files, path, purpose == FindFor::kLoad ? kLoadWalk : kSaveWalk);
  if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
  // A dry run's place refers to reading_, a member of this object, so the storage must outlive the
  // place.
  return std::make_unique<PosixPlace>(files, std::get<Target>(std::move(found)));
}

StoreResult<std::unique_ptr<FileForReading>> PosixStorage::OpenForReading(const std::string& path) {
  const Target at = TargetAsNamed(reading_, path);
  // Not looked at afterwards: for a reading command only ENOENT gives an empty result, and other
  // errors come back as failures.
  int openError = 0;
  StoreResult<std::optional<Existing>> opened = OpenForOneRead(reading_, at, ReadFor::kLooking, openError);
  if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
  return ForReading(reading_, std::get<std::optional<Existing>>(std::move(opened)), at);
}

StoreResult<std::string> PosixStorage::ReadText(const std::string& path, size_t limit) {
  const int fd = files_.OpenAt(kWorkingDirectory, path, O_RDONLY, 0);
  if (fd < 0) return FailureOf(steps::kTextOpen, -fd, path);
  const SeamDescriptor file = OwnThrough(files_, fd);
  std::string text;
  std::array<uint8_t, 4096> chunk{};
  ssize_t got = 0;
  // The size is tested before each read, so a text that is too long comes back longer than limit,
  // by at most one chunk. With a limit of 5000 and full chunks the size goes 0, 4096, 8192 and the
  // loop ends.
  while (text.size() <= limit && (got = files_.Read(fd, chunk)) > 0)
    text.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(got));
  if (got < 0) return FailureOf(steps::kTextRead, static_cast<int>(-got), path);
  return text;
}

bool PosixStorage::NamesDirectory(const std::string& path) {
  // Flags of 0 follow a link, so a link to a directory counts as one; a path that cannot be
  // examined gives false.
  struct stat info {};
  return files_.StatAt(kWorkingDirectory, path, info, 0) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace chvox
