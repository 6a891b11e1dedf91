#pragma once
// The storage of the system the tests run on, over its real files: the
// POSIX storage, or the Windows one (under wine here), so that a test of
// the store's logic on real files runs over either.
#include <memory>

#include "settings/store/storage.h"

namespace chvox::test {

class HostStorage {
 public:
  HostStorage();
  ~HostStorage();
  HostStorage(const HostStorage&) = delete;
  HostStorage& operator=(const HostStorage&) = delete;
  Storage& get();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace chvox::test
