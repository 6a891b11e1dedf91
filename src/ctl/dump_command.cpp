// dump: the whole record as a TOML document.
#include <ostream>

#include "ctl/command_runs.h"
#include "ctl/document.h"
#include "ctl/read_settings.h"

namespace chvox::ctl {

Status RunDump(Context& c) {
  return ReadRecord(c).Then([&c](const SettingsRecord& record) {
    c.env.output << DumpDocument(record);
    return Status::kOk;
  });
}

}  // namespace chvox::ctl
