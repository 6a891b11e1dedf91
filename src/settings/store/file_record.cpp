/*
 * Decodes only a whole record; a missing file, with length 0, gets the recovery defaults too.
 */
#include "settings/store/file_record.h"

namespace chvox {

SettingsRecord RecordOrRecoveryDefaults(const SettingsFile& file) {
  SettingsRecord record;
  if (file.Whole()) {
    record = DecodeRecord(file.bytes);
  } else {
    ApplyRecoveryDefaults(record);
  }
  return record;
}

}  // namespace chvox
