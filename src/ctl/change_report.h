#pragma once
// What set, load and reset tell of a change on standard output, and the
// change lines diff shares.
#include <optional>
#include <string>
#include <vector>

#include "ctl/invocation.h"
#include "settings/store/settings_record.h"

namespace chvox::ctl {

// What a change did to the file, or would do on a dry run.
struct Outcome {
  SettingsRecord before;  // as read; the first-run defaults for a missing file
  SettingsRecord after;
  bool created = false;                    // the file did not exist
  bool written = false;                    // its bytes are replaced (a dry run: would be)
  std::vector<std::string> warnings;       // for standard error, once the lock is let go
  std::optional<std::string> lateFailure;  // the change is made; what failed after it (LateFailureWords)
  std::optional<std::string> backup;       // --backup: the copy kept of the file the change replaced
};

// With --json always; as lines with --verbose or --dry-run, where a file made
// or rewritten without a setting changing gets a line of its own.
void Report(Context& c, const Outcome& outcome);
// A line for each setting whose value differs (ctl/changes.h).
void WriteChangeLines(Context& c, const SettingsRecord& before, const SettingsRecord& after);

}  // namespace chvox::ctl
