/*
 * Makes the settings file under a temporary copy, publishes it under its real name, then closes it
 * and opens it again by that name. An empty result means the name was taken; RefuseTakenName then
 * tells a refusal from a file that can be opened.
 */
#include "settings/posix/first_run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "settings/posix/new_copy.h"
#include "settings/store/store_steps.h"

namespace chvox {
namespace {

// A name this run gave a file, removed again when it goes unless kept.
class MadeName {
 public:
  MadeName(FileSystem& files, const Target& target) : files_(files), target_(target) {}
  MadeName(const MadeName&) = delete;
  MadeName& operator=(const MadeName&) = delete;
  ~MadeName() {
    // The result is ignored, so the failure already being returned is the one reported.
    if (!kept_) files_.UnlinkAt(target_.directory.get(), target_.name);
  }
  void Keep() { kept_ = true; }

 private:
  FileSystem& files_;
  const Target& target_;
  bool kept_ = false;
};

}  // namespace

StoreResult<std::optional<SeamDescriptor>> CreateWithFirstRunDefaults(FileSystem& files, const Target& here,
                                                                      const RecordBytes& bytes) {
  Temporary copy(files, here);
  if (const int result = copy.Make(0666); result < 0) return FailureOf(steps::kLoadCreate, -result, here.label);
  if (const int result = WriteAll(files, copy.fd(), bytes); result < 0)
    return FailureOf(steps::kLoadWrite, -result, here.label);
  if (const int result = copy.Publish(); result == -EEXIST) {
    return std::nullopt;
  } else if (result < 0) {
    return FailureOf(steps::kLoadCreate, -result, here.label);
  }
  // Made only after Publish succeeds: any earlier, its destructor would remove another writer's
  // file on the -EEXIST path.
  MadeName made(files, here);
  if (const int result = copy.Close(); result < 0) return FailureOf(steps::kLoadCloseNew, -result, here.label);
  const int fd = files.OpenAt(here.directory.get(), here.name, O_RDWR | O_NOFOLLOW, 0);
  if (fd < 0) return FailureOf(steps::kLoadReopen, -fd, here.label);
  // Only now is the name kept; a failed close or reopen above returns with the guard still set to
  // unlink it.
  made.Keep();
  return OwnThrough(files, fd);
}

std::optional<StoreFailure> RefuseTakenName(FileSystem& files, const Target& here, int openError) {
  if (openError != ENOENT) return FailureOf(steps::kLoadOpen, openError, here.label);
  // Flags of 0 follow a link, so -ENOENT here, for a name just found taken, means its target does
  // not exist.
  if (struct stat info{}; files.StatAt(here.directory.get(), here.name, info, 0) == -ENOENT)
    return Refusal(steps::kLoadCreate, kDanglingLink, here.label);
  return std::nullopt;
}

}  // namespace chvox
