/*
 * Turns settings, file names and record differences into JSON, and writes a finished document to
 * the run's output. A kind's ValueForm picks the JSON type, by the same rule for a record's value
 * and for a default.
 */
#include "ctl/json_output.h"

#include <cstdint>
#include <ostream>

#include "ctl/changes.h"
#include "ctl/text_codec.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace chvox::ctl {
namespace {

// A number setting's value in its JSON form: a Yes/No as a boolean.
Json JsonNumber(const Setting& s, int32_t number) {
  if (RulesOf(s.kind).form == ValueForm::kBoolean) return IsYes(number);
  return number;
}

}  // namespace

Json JsonValue(const SettingsRecord& record, const Setting& s) {
  if (RulesOf(s.kind).form == ValueForm::kString) return DocumentText(TextOf(record, s));
  return JsonNumber(s, NumberOf(record, s));
}

Json JsonDefault(const Setting& s, const DefaultValue& value) {
  // Copied without DocumentText, so a default's text must already be UTF-8 for JsonText to accept
  // it.
  if (RulesOf(s.kind).form == ValueForm::kString) return std::string(value.text);
  return JsonNumber(s, value.number);
}

// dump() throws on a string that is not UTF-8, so names pass through here before they enter a
// document.
std::string JsonName(const std::string& name) { return IsUtf8(name) ? name : Printable(name); }

Json FileMembers(const std::string& file, const std::optional<std::string>& path, const char* fileKey,
                 const char* pathKey) {
  Json members = {{fileKey, JsonName(file)}};
  if (path) members[pathKey] = JsonName(*path);
  return members;
}

// Starts from an array, so that two equal records give [] and not null.
Json JsonChanges(const SettingsRecord& before, const SettingsRecord& after) {
  Json changes = Json::array();
  for (const Setting* s : ChangedSettings(before, after)) {
    changes.push_back({{"setting", s->name}, {"old", JsonValue(before, *s)}, {"new", JsonValue(after, *s)}});
  }
  return changes;
}

std::string JsonText(const Json& json) { return json.dump(2) + '\n'; }

void WriteJson(Environment& env, const Json& json) { env.output << JsonText(json); }

}  // namespace chvox::ctl
