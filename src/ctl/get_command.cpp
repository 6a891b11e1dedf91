// get: the values of the settings named, each on a line, or as JSON.
#include <ostream>
#include <string>
#include <vector>

#include "ctl/command_runs.h"
#include "ctl/json_output.h"
#include "ctl/messages.h"
#include "ctl/read_settings.h"
#include "ctl/values.h"

namespace chvox::ctl {
namespace {

// Looks the names up in the order given and keeps duplicates. The first unknown name ends the
// lookup with a usage error, so a bad name after it goes unreported.
Result<std::vector<const Setting*>> NamedSettings(Context& c) {
  std::vector<const Setting*> settings;
  for (const std::string& name : c.call.operands) {
    const Setting* s = FindSetting(name);
    if (s == nullptr) return Usage(c.env, UnknownSetting(name) + " (chvoxctl list --names lists them)");
    settings.push_back(s);
  }
  return settings;
}

void WriteValues(Context& c, const std::vector<const Setting*>& settings, const SettingsRecord& record) {
  if (c.call.Has(kJson)) {
    Json values = Json::object();
    // A name given twice sets the same key twice and so appears once here, while the plain form
    // below prints its line twice.
    for (const Setting* s : settings) values[std::string(s->name)] = JsonValue(record, *s);
    WriteJson(c.env, values);
    return;
  }
  for (const Setting* s : settings) c.env.output << ShownValue(record, *s) << '\n';
}

}  // namespace

// The names are resolved before the record is read, so a mistyped one is reported even when the
// file is unreadable.
Status RunGet(Context& c) {
  return NamedSettings(c).Then([&c](const std::vector<const Setting*>& settings) {
    return ReadRecord(c).Then([&](const SettingsRecord& record) {
      WriteValues(c, settings, record);
      return Status::kOk;
    });
  });
}

}  // namespace chvox::ctl
