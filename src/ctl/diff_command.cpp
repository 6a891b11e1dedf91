// diff: how the settings file differs from what a document would make of it,
// or from another settings file; status 1 when they differ, as diff tools do.
#include <optional>
#include <string>

#include "ctl/change_report.h"
#include "ctl/changes.h"
#include "ctl/command_runs.h"
#include "ctl/input.h"
#include "ctl/json_output.h"
#include "ctl/messages.h"
#include "ctl/read_settings.h"
#include "path/path.h"

namespace chvox::ctl {
namespace {

// The other side from the root: a document or a record named on the
// command line is read from where chvoxctl started, whatever -C says.
std::optional<std::string> OtherPath(const Context& c, const std::string& name) {
  if (name == kStandardInput) return std::nullopt;
  return AbsolutePath(c.env.workingDirectory, name);
}

// The other side: another settings file read as the settings file is, or
// the settings file as a document would leave it (as load would).
Result<SettingsRecord> OtherSide(Context& c, const std::string& name, const SettingsRecord& file) {
  if (c.call.Has(kRecord)) {
    Invocation other = c.call;
    other.path = name;
    Context otherContext{c.env, other};
    return ReadRecord(otherContext);
  }
  return ReadAssignments(c, name).Then([&file](const std::vector<Assignment>& assignments) {
    SettingsRecord record = file;
    for (const Assignment& a : assignments) Store(record, *a.setting, a.value);
    return Result<SettingsRecord>(std::move(record));
  });
}

Status ShowDiff(Context& c, const std::string& name, const SettingsRecord& record, const SettingsRecord& other) {
  const bool differ = !ChangedSettings(record, other).empty();
  if (c.call.Has(kJson)) {
    Json report = FileMembers(c.call.path, c.call.absolutePath);
    report.update(FileMembers(name, OtherPath(c, name), "other", "otherPath"));
    report["differ"] = differ;
    report["changes"] = JsonChanges(record, other);
    WriteJson(c.env, report);
  } else {
    WriteChangeLines(c, record, other);
  }
  return differ ? Status::kFindings : Status::kOk;
}

}  // namespace

Status RunDiff(Context& c) {
  const std::string name = DocumentName(c);
  if (name == "-" && c.call.path == kStandardInput) {
    return Usage(c.env, "diff: the settings file and the other side cannot both be standard input");
  }
  return ReadRecord(c).Then([&](const SettingsRecord& record) {
    return OtherSide(c, name, record).Then([&](const SettingsRecord& other) {
      return ShowDiff(c, name, record, other);
    });
  });
}

}  // namespace chvox::ctl
