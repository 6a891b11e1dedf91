/*
 * Builds HostStorage on the Windows system files; `files` is declared before `storage`, which is
 * constructed from it and destroyed first.
 */
#include "settings/host_storage.h"
#include "settings/windows/windows_storage.h"
#include "win32/system_files.h"

namespace chvox::test {

struct HostStorage::Parts {
  win32::SystemFiles files;
  WindowsStorage storage{files};
};

HostStorage::HostStorage() : parts_(std::make_unique<Parts>()) {}
HostStorage::~HostStorage() = default;
Storage& HostStorage::get() { return parts_->storage; }

}  // namespace chvox::test
