// chvoxctl's way to the files over the POSIX file seam.
#include <fcntl.h>

#include <array>
#include <cstdint>

#include "ctl/posix_read_only_files.h"
#include "ctl/settings_access.h"
#include "settings/store/settings_file.h"

namespace chvox::ctl {

StoreResult<SettingsFile> ReadForLooking(FileSystem& files, const std::string& path) {
  ReadOnlyFiles reader(files);
  return ReadSettingsFile(reader, path, false);
}

StoreResult<SettingsFile> ReadForDryRun(FileSystem& files, const std::string& path) {
  ReadOnlyFiles prober(files, ReadOnlyFiles::Opening::kAsAsked);
  return ReadSettingsFileForChange(prober, path);
}

StoreResult<SettingsUpdate> UpdateFile(FileSystem& files, const std::string& path, LockWait& wait,
                                       const RecordChange& change) {
  return UpdateSettingsFile(files, path, wait, change);
}

FileText ReadFileText(FileSystem& files, const std::string& name, size_t limit) {
  FileText file;
  const int fd = files.OpenAt(kWorkingDirectory, name, O_RDONLY, 0);
  // A failed call gives back its errno negated, so -fd is the errno itself.
  if (fd < 0) return {{}, "cannot open", -fd};
  std::array<uint8_t, 4096> chunk{};
  ssize_t got = 0;
  // The limit is tested before a read, so the text can pass it by up to one chunk: with a limit of
  // 4096, a full first chunk still allows a second, and up to 8192 bytes come back. A size above
  // the limit tells the caller there was too much.
  while (file.text.size() <= limit && (got = files.Read(fd, chunk)) > 0) {
    file.text.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(got));
  }
  files.Close(fd);
  // A failure midway drops the text already read.
  if (got < 0) return {{}, "cannot read", static_cast<int>(-got)};
  return file;
}

}  // namespace chvox::ctl
