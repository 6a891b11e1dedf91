#pragma once
// The platform's side of the in-process runs (ctl/ctl_fixture.h): its
// storage over the real file system, which file a name stands for, and the
// working directory as chvoxctl's main would give it. One file a platform:
// posix_ctl_platform.cpp, windows_ctl_platform.cpp.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "settings/store/storage.h"

namespace chvox::test {

// Which file a name stands for: the device and inode on POSIX, the volume
// and the file's index on Windows. All zero for no file.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path);

// `use` given the platform's storage, over the file system itself.
void WithSystemStorage(const std::function<void(Storage&)>& use);

// The working directory, as the platform's main gives it to the commands.
std::optional<std::string> WorkingDirectoryForCommands();

}  // namespace chvox::test
