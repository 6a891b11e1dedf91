#pragma once
// The editor's save over a file that others may have changed while it ran,
// and what it shows when the file changes on disk meanwhile: setting by
// setting, as the settings table defines a setting.
#include "settings/store/settings_record.h"

namespace chvox {

// `theirs` (the record in the file at the save) with every setting whose value
// `mine` changed from `loaded` (the record after the load). A setting changed
// and changed back counts as unchanged; with nobody else writing, `theirs`
// is `loaded` and the result is `mine`.
SettingsRecord MergeChanges(const SettingsRecord& loaded, const SettingsRecord& mine, const SettingsRecord& theirs);

// The editor's settings while the file may change under it: `mine` as the
// person has them, and `lastRead`, the file's record as the editor last
// read it, the base the person's changes are told from (at the start, the
// record after the load).
struct EditedSettings {
  SettingsRecord lastRead;
  SettingsRecord mine;
  bool operator==(const EditedSettings&) const = default;
};

// The file read again while the editor runs, as `theirs`: the save's rule
// applied at once, so every setting the person has not changed takes the
// file's value and the others keep the person's; then `theirs` is the
// record last read. A save over the file as it was last read so writes
// exactly what the person sees. A setting the file now holds as the person
// set it counts as unchanged from here on: the two agree on it, and a later
// change on disk shows.
EditedSettings TakeFileChange(const EditedSettings& now, const SettingsRecord& theirs);

}  // namespace chvox
