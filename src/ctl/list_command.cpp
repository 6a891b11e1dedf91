// list: every setting, one a line, as a table fitted to the terminal, as
// JSON, or only the names.
#include <ostream>
#include <string>
#include <vector>

#include "ctl/command_runs.h"
#include "ctl/json_output.h"
#include "ctl/list_layout.h"
#include "ctl/read_settings.h"
#include "ctl/values.h"

namespace chvox::ctl {
namespace {

void ListJson(Context& c, const SettingsRecord& record) {
  Json list = Json::array();
  for (const Setting& s : kSettings) {
    Json entry = {{"name", s.name}, {"offset", s.offset}, {"size", SizeInFile(s)}, {"kind", KindText(s)}};
    if (s.kind == SettingKind::kText) {
      entry["capacity"] = s.capacity;
    } else {
      entry["min"] = RangeOf(s.kind).min;
      entry["max"] = RangeOf(s.kind).max;
    }
    entry["default"] = JsonDefault(s, s.firstRun);
    entry["recovery"] = JsonDefault(s, s.recovery);
    entry["value"] = JsonValue(record, s);
    entry["meaning"] = s.meaning;
    list.push_back(std::move(entry));
  }
  WriteJson(c.env, list);
}

void ListTable(Context& c, const SettingsRecord& record) {
  SettingsRecord defaults;
  ApplyFirstRunDefaults(defaults);
  std::vector<ListRow> rows{{"NAME", "KIND", "DEFAULT", "VALUE", "MEANING"}};
  for (const Setting& s : kSettings) {
    rows.push_back(
        {std::string(s.name), KindText(s), ListedValue(defaults, s), ListedValue(record, s), std::string(s.meaning)});
  }
  c.env.output << LayOutList(rows, c.env.terminalWidth);
}

}  // namespace

Status RunList(Context& c) {
  if (c.call.Has(kNames)) {
    for (const Setting& s : kSettings) c.env.output << s.name << '\n';
    return Status::kOk;
  }
  return ReadRecord(c).Then([&c](const SettingsRecord& record) {
    if (c.call.Has(kJson)) {
      ListJson(c, record);
    } else {
      ListTable(c, record);
    }
    return Status::kOk;
  });
}

}  // namespace chvox::ctl
