#pragma once
// Reading and writing the settings file, with no console in it: the editor's
// load and save steps and chvoxctl both stand on these two operations. Every
// failure is a fatal I/O error (settings/fatal_io_error.h).
#include <cstdint>
#include <string>

#include "settings/file_system.h"
#include "settings/settings_record.h"

namespace chvox {

inline constexpr const char* kSettingsFileName = "CHVOX.CFG";

struct SettingsFile {
  bool exists = false;   // false: missing, and not created
  bool created = false;  // made by this read with the first-run defaults
  RecordBytes bytes{};   // the file's first bytes, zeros past what was read
  size_t length = 0;     // how many of them were read: kRecordSize for a whole record
  uint64_t size = 0;     // how many bytes the file holds
  bool Whole() const { return length == kRecordSize; }
};

// Reads the record at `path`. A file that does not exist is made with the
// first-run defaults when `create` is set (and read back), else reported
// missing. A file that is not a regular file is refused.
SettingsFile ReadSettingsFile(FileSystem& files, const std::string& path, bool create);
// Replaces the file's whole content with the record's bytes.
void WriteSettingsFile(FileSystem& files, const std::string& path, const RecordBytes& bytes);

}  // namespace chvox
