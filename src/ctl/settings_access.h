#pragma once
// What chvoxctl asks of the files, free of any platform: the settings file
// read for a reading command, for a dry run and for a change, and a document
// named on the command line. Its platform's file does it over the file seam
// (posix_settings_access.cpp), so that no other file of chvoxctl sees a
// system header.
//
// To come: once the store's own steps are its seam, in place of the POSIX
// calls of FileSystem, the store's functions below take that seam, the
// reading commands' read-only view (posix_read_only_files.h) becomes a view
// of it, and Environment carries it in place of FileSystem; this file is
// then what chvoxctl needs of the store and the POSIX file goes.
#include <cstddef>
#include <string>
#include <string_view>

#include "settings/store/file_record.h"
#include "settings/store/lock_wait.h"

namespace chvox {
class FileSystem;
}  // namespace chvox

namespace chvox::ctl {

// For a reading command: the file opened for reading only and without
// waiting (a FIFO), so a file the user may read but not write reads as
// well; nothing is created, changed or removed.
StoreResult<SettingsFile> ReadForLooking(FileSystem& files, const std::string& path);
// For a dry run: the change's first steps, so that it fails where the
// change would (settings/store/settings_file.h), with every change refused.
StoreResult<SettingsFile> ReadForDryRun(FileSystem& files, const std::string& path);
// The change itself, under the writers' lock.
StoreResult<SettingsUpdate> UpdateFile(FileSystem& files, const std::string& path, LockWait& wait,
                                       const RecordChange& change);

// A file's text, read from the start until its end or until more than
// `limit` bytes are in; else the step that failed and its errno.
struct FileText {
  std::string text;
  std::string_view failedStep;  // "cannot open" or "cannot read"; empty when read
  int error = 0;
};
FileText ReadFileText(FileSystem& files, const std::string& name, size_t limit);

}  // namespace chvox::ctl
