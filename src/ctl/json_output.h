#pragma once
// chvoxctl's JSON on standard output (--json): the settings' values in their
// JSON forms, and names JSON can hold.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ctl/commands.h"
#include "settings/store/settings_table.h"

namespace chvox::ctl {

// Keys in the order they are set, as the manual page shows them.
using Json = nlohmann::ordered_json;

// A setting's value: a text as UTF-8, a Yes/No as a boolean, a number.
Json JsonValue(const SettingsRecord& record, const Setting& s);
// One of a setting's default values, in the same forms.
Json JsonDefault(const Setting& s, const DefaultValue& value);
// JSON holds only UTF-8: a name that is not is given as the messages show it.
std::string JsonName(const std::string& name);
// A file as a JSON object's members: `file` as given (JsonName), then
// `path`, from the root, unless there is none (standard input; a working
// directory with no name). diff's other side names them other and otherPath.
Json FileMembers(const std::string& file, const std::optional<std::string>& path, const char* fileKey = "file",
                 const char* pathKey = "path");
// The settings that differ: each with its old and its new value.
Json JsonChanges(const SettingsRecord& before, const SettingsRecord& after);
// The document, indented, and a line break: as text, or on standard output.
std::string JsonText(const Json& json);
void WriteJson(Environment& env, const Json& json);

}  // namespace chvox::ctl
