#include "settings/settings_store.h"

namespace chvox {

void LoadSettings(Console& console, FileSystem& files, SettingsRecord& record) {
  console.ClearScreen();
  const SettingsFile file = ReadSettingsFile(files, kSettingsFileName, true);
  if (file.Whole()) {
    record = DecodeRecord(file.bytes);
  } else {
    Beep(console);
    ApplyRecoveryDefaults(record);
  }
}

void SaveSettings(FileSystem& files, const SettingsRecord& record) {
  WriteSettingsFile(files, kSettingsFileName, EncodeRecord(record));
}

}  // namespace chvox
