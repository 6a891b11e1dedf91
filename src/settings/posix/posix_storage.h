#pragma once
// The store's steps on POSIX, over the file seam (posix/file_system.h):
// names taken relative to directory descriptors, a new copy made with
// O_TMPFILE and renamed over the file, the writers' lock a flock or a lock
// file. A read and a dry run go through a view of the seam that refuses
// every change.
#include <cstddef>
#include <memory>
#include <string>

#include "posix/file_system.h"
#include "settings/posix/read_only_files.h"
#include "settings/store/storage.h"

namespace chvox {

class PosixStorage final : public Storage {
 public:
  explicit PosixStorage(FileSystem& files) : files_(files), reading_(files) {}

  StoreResult<std::unique_ptr<StoragePlace>> Find(const std::string& path, FindFor purpose) override;
  StoreResult<std::unique_ptr<FileForReading>> OpenForReading(const std::string& path) override;
  StoreResult<std::string> ReadText(const std::string& path, size_t limit) override;
  bool NamesDirectory(const std::string& path) override;

 private:
  FileSystem& files_;
  ReadOnlyFiles reading_;
};

}  // namespace chvox
