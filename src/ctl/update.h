#pragma once
// How set, load and reset change the settings file: the change applied to
// the file as it is under the writers' lock, or tried on a dry run, and then
// reported (ctl/change_report.h).
#include <functional>
#include <vector>

#include "ctl/document.h"
#include "ctl/invocation.h"
#include "settings/store/settings_record.h"

namespace chvox::ctl {

// What a change does to the settings as read.
using SettingsChange = std::function<void(SettingsRecord&)>;

// Read, change and save under the writers' lock, the file read again once
// the lock is held, so that a change made meanwhile by anyone is kept. A dry
// run takes the change's first steps, so it fails where the change would
// (the file opened for writing; a missing one's directory asked whether it
// may be made), and then only reads: no lock, no clean-up, nothing written.
// Every word is written once the lock is let go.
Status Update(Context& c, const SettingsChange& change);
// Update with each value stored in turn.
Status StoreAll(Context& c, const std::vector<Assignment>& assignments);

}  // namespace chvox::ctl
