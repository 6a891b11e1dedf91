#pragma once
// What chvoxctl reads besides the settings file: a record or a document on
// standard input, and a document named on the command line, each at most
// 1 MiB.
#include <string>
#include <vector>

#include "ctl/document.h"
#include "ctl/invocation.h"
#include "ctl/result.h"
#include "settings/store/file_record.h"

namespace chvox::ctl {

// A record piped in, read as a file of that content is: its first 343 bytes,
// and how long it is.
Result<SettingsFile> ReadRecordFromInput(Environment& env);

// The FILE operand of load and diff; standard input ("-") without one.
std::string DocumentName(const Context& c);
// A document as messages name it.
std::string ShownDocumentName(const std::string& name);
// A document's assignments, every value checked; each problem of the
// document is reported at its line.
Result<std::vector<Assignment>> ReadAssignments(Context& c, const std::string& name);

}  // namespace chvox::ctl
