#pragma once
// The store's steps on Windows, over the Win32 file seam (win32/files.h):
// full paths, the writers' lock a LockFileEx range far past the record
// (settings/windows/writers_lock.h), a new copy beside the file swapped in
// by ReplaceFileW, or the record written in place where a swap cannot keep
// the file as it is. A read and a dry run go through a view of the seam
// that refuses every change.
#include <cstddef>
#include <memory>
#include <string>

#include "settings/store/storage.h"
#include "settings/windows/read_only_files.h"
#include "win32/files.h"

namespace chvox {

class WindowsStorage final : public Storage {
 public:
  explicit WindowsStorage(win32::Files& files) : files_(files), reading_(files) {}

  StoreResult<std::unique_ptr<StoragePlace>> Find(const std::string& path, FindFor purpose) override;
  StoreResult<std::unique_ptr<FileForReading>> OpenForReading(const std::string& path) override;
  StoreResult<std::string> ReadText(const std::string& path, size_t limit) override;
  bool NamesDirectory(const std::string& path) override;

 private:
  win32::Files& files_;
  ReadOnlyWin32Files reading_;
};

}  // namespace chvox
