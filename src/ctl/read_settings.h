#pragma once
// The settings file as the reading commands read it (list, get, dump,
// check, diff): a file, or a record on standard input with -f -.
#include <optional>
#include <string>

#include "ctl/invocation.h"
#include "ctl/result.h"
#include "settings/store/file_record.h"

namespace chvox::ctl {

// The warning for a file that holds no whole record, as a value: a change
// reads the file under the writers' lock, and a message written there would
// keep every other writer waiting while standard error blocks (a terminal
// whose output is stopped).
std::optional<std::string> ShortFileWarning(const Context& c, const SettingsFile& file);

// The file as the editor would read it; a missing file or a read that fails
// ends the run (a read that fails is not a short file: nothing is known of
// the settings).
Result<SettingsFile> ReadExisting(Context& c);
// Its settings, warning of a short file.
Result<SettingsRecord> ReadRecord(Context& c);

}  // namespace chvox::ctl
