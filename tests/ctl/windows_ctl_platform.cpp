#include "ctl/ctl_platform.h"
#include "settings/windows/windows_storage.h"
#include "win32/system_files.h"

namespace chvox::test {

FileIdentity IdentityOf(const std::string& path) {
  win32::SystemFiles files;
  win32::Handle handle = win32::kInvalidHandle;
  // No access asked: enough for the file's information, whoever holds it.
  if (files.Open(path, 0, win32::kShareAll, win32::Disposition::kOpenExisting, win32::kFlagBackupSemantics, handle) !=
      win32::kNoError)
    return {};
  const win32::OwnedHandle owned(files, handle);
  win32::FileInformation information;
  if (files.Information(owned.get(), information) != win32::kNoError) return {};
  return {information.volume, information.index};
}

void WithSystemStorage(const std::function<void(Storage&)>& use) {
  win32::SystemFiles files;
  WindowsStorage storage(files);
  use(storage);
}

// The working directory as the system makes "." full, which is the name
// GetCurrentDirectoryW gives.
std::optional<std::string> WorkingDirectoryForCommands() {
  win32::SystemFiles files;
  std::string full;
  if (files.FullPath(".", full) != win32::kNoError) return std::nullopt;
  return full;
}

}  // namespace chvox::test
