/*
 * Finds the settings whose values differ between two records and words each difference as a line,
 * old value first.
 */
#include "ctl/changes.h"

#include "ctl/values.h"

namespace chvox::ctl {
namespace {

bool SameValue(const Setting& s, const SettingsRecord& a, const SettingsRecord& b) {
  switch (s.kind) {
    case SettingKind::kText:
      return TextOf(a, s) == TextOf(b, s);
    case SettingKind::kYesNo:
      // Compared by meaning: two different numbers that both count as yes are no change.
      return IsYes(NumberOf(a, s)) == IsYes(NumberOf(b, s));
    default:
      return NumberOf(a, s) == NumberOf(b, s);
  }
}

}  // namespace

std::vector<const Setting*> ChangedSettings(const SettingsRecord& before, const SettingsRecord& after) {
  std::vector<const Setting*> changed;
  for (const Setting& s : kSettings) {
    // The pointers lead into kSettings and keep its order, whatever the records hold.
    if (!SameValue(s, before, after)) changed.push_back(&s);
  }
  return changed;
}

std::string ChangeLine(const Setting& setting, const SettingsRecord& before, const SettingsRecord& after) {
  return std::string(setting.name) + ": " + ListedValue(before, setting) + " -> " + ListedValue(after, setting);
}

}  // namespace chvox::ctl
