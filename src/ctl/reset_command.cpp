// reset: every setting to the first-run defaults, or the recovery set.
#include "ctl/command_runs.h"
#include "ctl/update.h"

namespace chvox::ctl {

Status RunReset(Context& c) {
  const bool recovery = c.call.Has(kRecovery);
  return Update(c, [&](SettingsRecord& record) {
    if (recovery) {
      ApplyRecoveryDefaults(record);
    } else {
      ApplyFirstRunDefaults(record);
    }
  });
}

}  // namespace chvox::ctl
