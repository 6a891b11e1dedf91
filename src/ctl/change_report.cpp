/*
 * Tells the user what a change did, or on a dry run would do, as one JSON object or as lines of
 * text. Report picks the form from the call's options and ends with the lines WriteChangeLines
 * makes, one for each setting that differs.
 */
#include "ctl/change_report.h"

#include <ostream>

#include "ctl/changes.h"
#include "ctl/json_output.h"
#include "text/printable.h"

namespace chvox::ctl {

void WriteChangeLines(Context& c, const SettingsRecord& before, const SettingsRecord& after) {
  for (const Setting* s : ChangedSettings(before, after)) c.env.output << ChangeLine(*s, before, after) << '\n';
}

void Report(Context& c, const Outcome& outcome) {
  const bool dryRun = c.call.Has(kDryRun);
  if (c.call.Has(kJson)) {
    Json report = FileMembers(c.call.path, c.call.absolutePath);
    // True also where the bytes are replaced but no setting differs, so "changes" may be empty
    // beside it.
    report["changed"] = outcome.written;
    report["created"] = outcome.created;
    report["dryRun"] = dryRun;
    report["changes"] = JsonChanges(outcome.before, outcome.after);
    // Null says a backup was asked for and none kept; without the option the member is absent.
    if (c.call.Has(kBackup)) report["backup"] = outcome.backup ? Json(JsonName(*outcome.backup)) : Json(nullptr);
    if (outcome.lateFailure) report["warning"] = *outcome.lateFailure;
    WriteJson(c.env, report);
    return;
  }
  // The backup's name is said whether or not the changes are.
  if (outcome.backup) c.env.output << c.call.FileName() << ": backed up as " << Printable(*outcome.backup) << '\n';
  // A file that would be created has no earlier content to keep.
  if (dryRun && c.call.Has(kBackup) && outcome.written && !outcome.created)
    c.env.output << c.call.FileName() << ": a backup would be kept first\n";
  if (!dryRun && !c.call.Has(kVerbose)) return;
  if (outcome.created) {
    c.env.output << c.call.FileName() << (dryRun ? ": would be made" : ": made") << " from the first-run defaults\n";
  } else if (outcome.written && ChangedSettings(outcome.before, outcome.after).empty()) {
    // Without this line a rewrite that alters no setting would show nothing, as the list below is
    // then empty.
    c.env.output << c.call.FileName() << (dryRun ? ": would be rewritten" : ": rewritten")
                 << " as chvoxcfg writes it; no setting changes\n";
  }
  WriteChangeLines(c, outcome.before, outcome.after);
}

}  // namespace chvox::ctl
