/*
 * Merges settings records three ways, setting by setting over the settings table, so a setting
 * added to the table is merged with no change here.
 */
#include "settings/store/settings_merge.h"

#include "settings/store/settings_table.h"

namespace chvox {

SettingsRecord MergeChanges(const SettingsRecord& loaded, const SettingsRecord& mine, const SettingsRecord& theirs) {
  SettingsRecord merged = theirs;
  for (const Setting& s : kSettings) {
    // Where both sides changed a setting, `mine` wins.
    if (!SameValue(mine, loaded, s)) CopyValue(merged, mine, s);
  }
  return merged;
}

EditedSettings TakeFileChange(const EditedSettings& now, const SettingsRecord& theirs) {
  return {theirs, MergeChanges(now.lastRead, now.mine, theirs)};
}

}  // namespace chvox
