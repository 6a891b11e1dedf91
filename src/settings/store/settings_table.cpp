/*
 * Finds settings by name and reads, writes, compares and copies the record member each one points
 * to. The type of the member pointer held in the variant, not the setting's kind, decides which
 * code runs. The number accessors tolerate a text setting, while TextOf throws
 * std::bad_variant_access for a number setting.
 */
#include "settings/store/settings_table.h"

namespace chvox {
namespace {

// Joins lambdas into one visitor; the exact std::string overload is preferred to the generic one.
template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

}  // namespace

// The match is exact, case included; null when no setting has the name.
const Setting* FindSetting(std::string_view name) {
  for (const Setting& s : kSettings) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

int32_t NumberOf(const SettingsRecord& record, const Setting& setting) {
  return std::visit(Overloaded{
                        [](std::string SettingsRecord::*) { return int32_t{0}; },
                        [&](auto SettingsRecord::*member) { return static_cast<int32_t>(record.*member); },
                    },
                    setting.member);
}

void SetNumber(SettingsRecord& record, const Setting& setting, int32_t number) {
  std::visit(Overloaded{
                 [](std::string SettingsRecord::*) {},
                 [&](auto SettingsRecord::*member) {
                   using Field = std::remove_reference_t<decltype(record.*member)>;
                   // Narrows without a check: 300 stored in a uint8_t field becomes 44.
                   record.*member = static_cast<Field>(number);
                 },
             },
             setting.member);
}

const std::string& TextOf(const SettingsRecord& record, const Setting& setting) {
  return record.*std::get<std::string SettingsRecord::*>(setting.member);
}

std::string& TextOf(SettingsRecord& record, const Setting& setting) {
  return record.*std::get<std::string SettingsRecord::*>(setting.member);
}

bool SameValue(const SettingsRecord& a, const SettingsRecord& b, const Setting& setting) {
  // Compares stored values, so Yes/No bytes 1 and 2 differ though both mean Yes.
  return std::visit([&](auto SettingsRecord::*member) { return a.*member == b.*member; }, setting.member);
}

void CopyValue(SettingsRecord& to, const SettingsRecord& from, const Setting& setting) {
  std::visit([&](auto SettingsRecord::*member) { to.*member = from.*member; }, setting.member);
}

}  // namespace chvox
