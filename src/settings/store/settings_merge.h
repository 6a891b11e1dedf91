#pragma once
// The editor's save over a file that others may have changed while it ran:
// setting by setting, as the settings table defines a setting.
#include "settings/store/settings_record.h"

namespace chvox {

// `theirs` (the record in the file at the save) with every setting whose value
// `mine` changed from `loaded` (the record after the load). A setting changed
// and changed back counts as unchanged; with nobody else writing, `theirs`
// is `loaded` and the result is `mine`.
SettingsRecord MergeChanges(const SettingsRecord& loaded, const SettingsRecord& mine, const SettingsRecord& theirs);

}  // namespace chvox
