// list: every setting, one a line, as a table fitted to the terminal, as
// JSON, or only the names; on a terminal through a pager, as git pages.
#include <ostream>
#include <string>
#include <vector>

#include "ctl/command_runs.h"
#include "ctl/json_output.h"
#include "ctl/list_layout.h"
#include "ctl/pager_choice.h"
#include "ctl/read_settings.h"
#include "ctl/values.h"

namespace chvox::ctl {
namespace {

std::string ListJson(const SettingsRecord& record) {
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
  return JsonText(list);
}

std::string ListTable(const Context& c, const SettingsRecord& record) {
  SettingsRecord defaults;
  ApplyFirstRunDefaults(defaults);
  std::vector<ListRow> rows{{"NAME", "KIND", "DEFAULT", "VALUE", "MEANING"}};
  for (const Setting& s : kSettings) {
    rows.push_back(
        {std::string(s.name), KindText(s), ListedValue(defaults, s), ListedValue(record, s), std::string(s.meaning)});
  }
  return LayOutList(rows, c.env.terminalWidth);
}

std::string Names() {
  std::string names;
  for (const Setting& s : kSettings) names.append(s.name).append("\n");
  return names;
}

// Through the pager where one is chosen and can show it; else, and never on
// a pipe or a file, to standard output as it is.
void Show(Context& c, const std::string& text) {
  const bool terminal = c.env.terminalWidth != 0;
  const auto pager = ChoosePager(terminal, c.call.Has(kNoPager), c.env.pagerVariables);
  if (pager && c.env.page && c.env.page(*pager, text)) return;
  c.env.output << text;
}

}  // namespace

Status RunList(Context& c) {
  if (c.call.Has(kNames)) {
    Show(c, Names());
    return Status::kOk;
  }
  return ReadRecord(c).Then([&c](const SettingsRecord& record) {
    Show(c, c.call.Has(kJson) ? ListJson(record) : ListTable(c, record));
    return Status::kOk;
  });
}

}  // namespace chvox::ctl
