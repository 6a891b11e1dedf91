#pragma once
// What a change does to the settings, as set, load and reset report it with
// --verbose or --dry-run, and as diff shows two records apart.
#include <string>
#include <vector>

#include "settings/store/settings_table.h"

namespace chvox::ctl {

// The settings whose values differ, in file order, as a reader of the file
// takes them: a Yes/No byte of 2 and one of 1 are both Yes, and the bytes
// after a text do not count.
std::vector<const Setting*> ChangedSettings(const SettingsRecord& before, const SettingsRecord& after);

// "fgText: 13 light-magenta -> 14 yellow", the values as list shows them.
std::string ChangeLine(const Setting& setting, const SettingsRecord& before, const SettingsRecord& after);

}  // namespace chvox::ctl
