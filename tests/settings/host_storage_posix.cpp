/*
 * Builds HostStorage on the real POSIX file system; `files` is declared before `storage`, which is
 * constructed from it and destroyed first.
 */
#include "posix/posix_file_system.h"
#include "settings/host_storage.h"
#include "settings/posix/posix_storage.h"

namespace chvox::test {

struct HostStorage::Parts {
  PosixFileSystem files;
  PosixStorage storage{files};
};

HostStorage::HostStorage() : parts_(std::make_unique<Parts>()) {}
HostStorage::~HostStorage() = default;
Storage& HostStorage::get() { return parts_->storage; }

}  // namespace chvox::test
