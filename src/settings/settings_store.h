#pragma once
// Loading and saving CHVOX.CFG in the current directory.
#include "console/console.h"
#include "settings/file_system.h"
#include "settings/settings_record.h"

namespace chvox {

inline constexpr const char* kSettingsFileName = "CHVOX.CFG";

// Creates the file with the first-run defaults when it does not exist; a short
// or unreadable record gives a beep and the recovery defaults.
void LoadSettings(Console& console, FileSystem& files, SettingsRecord& record);
// Replaces the file's content with the record, atomically.
void SaveSettings(FileSystem& files, const SettingsRecord& record);

}  // namespace chvox
