#pragma once
// The editor's load and save steps over the settings file in the current
// directory: the screen cleared, the beep on a short record.
#include "console/console.h"
#include "settings/file_system.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"

namespace chvox {

// Creates the file with the first-run defaults when it does not exist; a short
// or unreadable record gives a beep and the recovery defaults.
void LoadSettings(Console& console, FileSystem& files, SettingsRecord& record);
// Replaces the file's content with the record.
void SaveSettings(FileSystem& files, const SettingsRecord& record);

}  // namespace chvox
