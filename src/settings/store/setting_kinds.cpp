/*
 * Words a kind's range, and a value outside it, from its kKindRules row, so new bounds there reach
 * both texts.
 */
#include "settings/store/setting_kinds.h"

namespace chvox {

std::string RangeText(SettingKind kind) {
  const Range range = RangeOf(kind);
  return std::to_string(range.min) + "-" + std::to_string(range.max);
}

std::string OutsideText(SettingKind kind, std::string_view shown) {
  return std::string(shown) + " is outside " + std::string(RulesOf(kind).values) + " " + RangeText(kind);
}

}  // namespace chvox
