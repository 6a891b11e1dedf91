#include "ctl/update.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "ctl/bounded_wait.h"
#include "ctl/change_report.h"
#include "ctl/messages.h"
#include "ctl/read_settings.h"
#include "settings/store/settings_file.h"
#include "text/printable.h"

namespace chvox::ctl {
namespace {

// The change on the file as read: what it makes of it, and the bytes to
// write, none when every byte stays as it was. A missing file starts from the
// first-run defaults, as the editor makes it, and is written once, whole.
std::optional<RecordBytes> ApplyChange(Context& c, const SettingsFile& file, const SettingsChange& change,
                                       Outcome& outcome) {
  SettingsRecord record;
  std::vector<std::string> warnings;
  if (file.exists) {
    record = RecordOrRecoveryDefaults(file);
    if (auto warning = ShortFileWarning(c, file)) warnings.push_back(std::move(*warning));
  } else {
    ApplyFirstRunDefaults(record);
  }
  outcome = {record, record, !file.exists, false, std::move(warnings), std::nullopt, std::nullopt};
  change(outcome.after);
  const RecordBytes bytes = EncodeRecord(outcome.after);
  outcome.written = !(file.exists && file.Whole() && file.size == kRecordSize && bytes == file.bytes);
  if (!outcome.written) return std::nullopt;
  return bytes;
}

// The dry run: the change's first steps and the outcome, nothing written; a
// backup the change would keep asked whether it could be made.
Status TryChange(Context& c, const SettingsChange& change) {
  return OrFileError(c, ReadSettingsFileForChange(c.env.storage, c.call.path)).Then([&](const SettingsFile& file) {
    Outcome outcome;
    ApplyChange(c, file, change, outcome);
    for (const std::string& warning : outcome.warnings) c.env.error << warning;
    if (c.call.Has(kBackup) && outcome.written && !outcome.created) {
      if (const std::optional<StoreFailure> failed = MayKeepBackup(c.env.storage, c.call.path))
        return FileError(c, *failed);
    }
    Report(c, outcome);
    return Status::kOk;
  });
}

// The clock a change with --backup names its copy by.
BackupClock BackupTime(const Context& c) {
  if (!c.call.Has(kBackup)) return nullptr;
  if (c.env.localTime) return c.env.localTime;
  return [] { return LocalTime{}; };
}

}  // namespace

Status Update(Context& c, const SettingsChange& change) {
  if (c.call.Has(kDryRun)) return TryChange(c, change);
  Outcome outcome;
  std::optional<StoreFailure> failure;
  BoundedWait wait(c);
  auto update = UpdateSettingsFile(
      c.env.storage, c.call.path, wait, [&](const SettingsFile& file) { return ApplyChange(c, file, change, outcome); },
      BackupTime(c));
  if (auto* failed = std::get_if<StoreFailure>(&update)) {
    failure = std::move(*failed);
  } else {
    const SettingsUpdate& done = std::get<SettingsUpdate>(update);
    outcome.backup = done.backup;
    if (const auto& late = done.lateFailure) {
      outcome.lateFailure = LateFailureWords(*late);
      outcome.warnings.push_back("chvoxctl: warning: " + Printable(late->file) + ": " + *outcome.lateFailure + "\n");
    }
  }
  for (const std::string& warning : outcome.warnings) c.env.error << warning;
  if (failure) return FileError(c, *failure);
  Report(c, outcome);
  return Status::kOk;
}

Status StoreAll(Context& c, const std::vector<Assignment>& assignments) {
  return Update(c, [&](SettingsRecord& record) {
    for (const Assignment& a : assignments) Store(record, *a.setting, a.value);
  });
}

}  // namespace chvox::ctl
