#include "settings/posix/swap_in.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "settings/posix/attributes.h"
#include "settings/posix/new_copy.h"
#include "settings/store/store_steps.h"

namespace chvox {
namespace {

// Failures that say the disk or the system is in trouble, not that this
// directory or file forbids a replacement: the save stops there.
bool IsResourceError(int error) {
  switch (error) {
    case EIO:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return true;
    default:
      return false;
  }
}

// Gives the new copy the old file's owner, group, attributes and mode, then
// reads them back: only a copy that cannot be told from the old file may
// replace it. False sends the save in place; a failure that says the disk is
// in trouble fails it. The mode comes last: a change of owner clears
// set-user-ID and an ACL sets the group bits.
StoreResult<bool> MakeAlike(FileSystem& files, int fd, const Existing& old, const std::string& label) {
  const auto notAlike = [&](const IoStep& step, int result) -> StoreResult<bool> {
    if (IsResourceError(-result)) return FailureOf(step, -result, label);
    return false;
  };
  if (const int result = files.ChangeOwner(fd, old.info.st_uid, old.info.st_gid); result < 0)
    return notAlike(steps::kSaveOwner, result);
  Attributes wanted;
  if (const int result = ReadAttributes(files, old.fd.get(), wanted)) return notAlike(steps::kSaveAttributes, result);
  if (const int result = CopyAttributes(files, fd, wanted)) return notAlike(steps::kSaveAttributes, result);
  if (const int result = files.ChangeMode(fd, old.info.st_mode & 07777); result < 0)
    return notAlike(steps::kSaveMode, result);
  struct stat made {};
  if (const int result = files.StatAt(fd, "", made, AT_EMPTY_PATH); result < 0)
    return notAlike(steps::kSaveStat, result);
  Attributes got;
  if (const int result = ReadAttributes(files, fd, got)) return notAlike(steps::kSaveAttributes, result);
  return made.st_uid == old.info.st_uid && made.st_gid == old.info.st_gid &&
         (made.st_mode & 07777) == (old.info.st_mode & 07777) && got == wanted;
}

}  // namespace

StoreResult<std::optional<RecordWritten>> SaveByRename(FileSystem& files, const Target& target, const Existing& old,
                                                       const RecordBytes& bytes) {
  using Saved = StoreResult<std::optional<RecordWritten>>;
  const auto cannot = [&](const IoStep& step, int result) -> Saved {
    if (IsResourceError(-result)) return FailureOf(step, -result, target.label);
    return std::nullopt;
  };
  Temporary copy(files, target);
  // A replacement starts readable by its writer only.
  if (const int result = copy.Make(0600); result < 0) return cannot(steps::kSaveCreate, result);
  // Every failure from here on removes the new copy; the old file is untouched.
  if (const int result = WriteAll(files, copy.fd(), bytes); result < 0)
    return FailureOf(steps::kSaveWrite, -result, target.label);
  // After the write, which would clear set-user-ID for an ordinary user; and
  // before the flush, so that it covers them too.
  const StoreResult<bool> alike = MakeAlike(files, copy.fd(), old, target.label);
  if (const auto* failed = std::get_if<StoreFailure>(&alike)) return *failed;
  if (!std::get<bool>(alike)) return std::nullopt;
  if (const int result = files.Sync(copy.fd()); result < 0) return FailureOf(steps::kSaveSync, -result, target.label);
  // Named, then at once renamed: a kill between the two leaves the name for
  // the next save to clear. The close waits until after, so as not to widen
  // that moment; the copy is already on disk, so it can lose nothing.
  if (const int result = copy.Name(); result < 0) return cannot(steps::kSaveLink, result);
  if (const int result = copy.Rename(); result < 0) return cannot(steps::kSaveRename, result);
  if (const int result = copy.Close(); result < 0) return FailedLate(steps::kSaveClose, -result, target.label);
  return SyncDirectory(files, target);
}

}  // namespace chvox
