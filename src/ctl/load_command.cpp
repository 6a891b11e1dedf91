// load: the settings a TOML document gives, set as set sets them.
#include "ctl/command_runs.h"
#include "ctl/input.h"
#include "ctl/update.h"

namespace chvox::ctl {

Status RunLoad(Context& c) {
  return ReadAssignments(c, DocumentName(c)).Then([&c](const std::vector<Assignment>& assignments) {
    return StoreAll(c, assignments);
  });
}

}  // namespace chvox::ctl
