#include "settings/posix/backup_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "settings/posix/new_copy.h"
#include "settings/store/store_steps.h"

namespace chvox {
namespace {

// 0 or -errno: the record read, then the rest of the file as it reads on.
int CopyContent(FileSystem& files, const Existing& old, const SettingsFile& now, int to) {
  if (const int result = WriteAll(files, to, std::span(now.bytes).first(now.length)); result < 0) return result;
  std::array<uint8_t, 4096> chunk{};
  for (ssize_t got = 0; (got = files.Read(old.fd.get(), chunk)) != 0;) {
    if (got < 0) return static_cast<int>(got);
    if (const int result = WriteAll(files, to, std::span(chunk).first(static_cast<size_t>(got))); result < 0)
      return result;
  }
  return 0;
}

// The file's permissions, after its owner and group where they can be
// given; the group's dropped where the copy's group is another.
int GiveTheFilesPermissions(FileSystem& files, const Existing& old, int to) {
  files.ChangeOwner(to, old.info.st_uid, old.info.st_gid);
  struct stat made {};
  if (const int result = files.StatAt(to, "", made, AT_EMPTY_PATH); result < 0) return result;
  mode_t mode = old.info.st_mode & 0777;
  if (made.st_gid != old.info.st_gid) mode &= ~static_cast<mode_t>(070);
  return files.ChangeMode(to, mode);
}

}  // namespace

StoreResult<std::optional<std::string>> KeepBackup(FileSystem& files, const Target& target, const Existing& old,
                                                   const SettingsFile& now, std::span<const std::string> names) {
  const auto failed = [&](int result) { return FailureOf(steps::kSaveBackup, -result, target.label); };
  Temporary copy(files, target);
  // Readable by its writer only until it has the file's permissions.
  if (const int result = copy.Make(0600); result < 0) return failed(result);
  if (const int result = CopyContent(files, old, now, copy.fd()); result < 0) return failed(result);
  if (const int result = GiveTheFilesPermissions(files, old, copy.fd()); result < 0) return failed(result);
  if (const int result = files.Sync(copy.fd()); result < 0) return failed(result);
  for (const std::string& name : names) {
    const int result = copy.Publish(name);
    if (result == -EEXIST) continue;
    if (result < 0) return failed(result);
    if (const int closed = copy.Close(); closed < 0) return failed(closed);
    return Beside(target.where, name);
  }
  return std::nullopt;
}

std::optional<StoreFailure> MayKeepBackup(FileSystem& files, const Target& target) {
  if (const int result = files.AccessAt(target.directory.get(), ".", W_OK | X_OK); result < 0)
    return FailureOf(steps::kSaveBackup, -result, target.label);
  return std::nullopt;
}

}  // namespace chvox
