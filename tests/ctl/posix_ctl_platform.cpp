/*
 * Supplies the POSIX versions of file identity, real storage and working directory name.
 */
#include <sys/stat.h>

#include "ctl/ctl_platform.h"
#include "posix/posix_file_system.h"
#include "posix/working_directory.h"
#include "settings/posix/posix_storage.h"

namespace chvox::test {

FileIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  // Follows symbolic links, so a link and its target share one identity.
  if (stat(path.c_str(), &info) != 0) return {};
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

void WithSystemStorage(const std::function<void(Storage&)>& use) {
  PosixFileSystem files;
  PosixStorage storage(files);
  // The storage dies on return, so `use` must not keep the reference.
  use(storage);
}

std::optional<std::string> WorkingDirectoryForCommands() { return WorkingDirectoryName(); }

}  // namespace chvox::test
