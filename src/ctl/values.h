#pragma once
// One setting's value as chvoxctl reads it from a command line or a document
// and writes it out: texts as UTF-8, numbers in decimal, Yes/No as yes or no.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "settings/store/settings_table.h"

namespace chvox::ctl {

// A checked value, ready to store: code page 437 bytes within the capacity
// for a text, a number within the kind's range otherwise.
struct Value {
  std::string text;
  int32_t number = 0;
};

struct ValueError {
  std::string reason;
};

// Reads `input` as `set NAME=VALUE` takes it: a text up to its capacity, a
// count 0-65535, a colour by number or palette name, a Yes/No as
// yes/no/y/n/true/false/1/0 (any case).
std::variant<Value, ValueError> ParseValue(const Setting& setting, std::string_view input);

void Store(SettingsRecord& record, const Setting& setting, const Value& value);

// For `get`: the text as shown, the number in decimal, yes or no.
std::string ShownValue(const SettingsRecord& record, const Setting& setting);

// For list and the change lines: a text in quotes, so its spaces and an
// empty text show; a colour with its palette name ("14 yellow").
std::string ListedValue(const SettingsRecord& record, const Setting& setting);

// "text of capacity 66", "yes/no", "count 0-65535", "text colour 0-15",
// "background colour 0-7".
std::string KindText(const Setting& setting);

// "unknown setting 'fgtext'; did you mean 'fgText'?": a name that is none of
// the settings', with the names nearest it (ctl/nearest_name.h).
std::string UnknownSetting(std::string_view name);

// The palette name of a colour setting's value, or empty when out of range.
std::string_view ColorName(const Setting& setting, int32_t number);

}  // namespace chvox::ctl
