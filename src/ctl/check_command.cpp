// check: what in the file the compiler or the editor would read otherwise
// than meant (ctl/checks.h), as lines or as JSON.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ctl/checks.h"
#include "ctl/command_runs.h"
#include "ctl/json_output.h"
#include "ctl/read_settings.h"

namespace chvox::ctl {
namespace {

// JSON always gets a report, with an empty findings list for a sound file; the plain form prints
// one line per finding and so stays silent when there is none.
void WriteFindings(Context& c, const SettingsFile& file, const std::vector<Finding>& findings) {
  if (c.call.Has(kJson)) {
    Json list = Json::array();
    for (const Finding& f : findings) {
      list.push_back({{"finding", FindingCode(f.kind)},
                      {"setting", f.setting != nullptr ? Json(f.setting->name) : Json(nullptr)},
                      {"offset", f.offset},
                      {"message", f.message}});
    }
    Json report = FileMembers(c.call.path, c.call.absolutePath);
    report["size"] = file.size;
    // Agrees with the exit status, since RunCheck tests the same list.
    report["sound"] = findings.empty();
    report["findings"] = std::move(list);
    WriteJson(c.env, report);
    return;
  }
  for (const Finding& f : findings) {
    c.env.output << c.call.FileName() << ": " << (f.setting != nullptr ? std::string(f.setting->name) + ": " : "")
                 << f.message << '\n';
  }
}

}  // namespace

// Takes the file as read, not a decoded record, because CheckFile needs the raw bytes and the
// size. Findings end the run with kFindings, but only after the report is written.
Status RunCheck(Context& c) {
  return ReadExisting(c).Then([&c](const SettingsFile& file) {
    const std::vector<Finding> findings = CheckFile(file);
    WriteFindings(c, file, findings);
    return findings.empty() ? Status::kOk : Status::kFindings;
  });
}

}  // namespace chvox::ctl
