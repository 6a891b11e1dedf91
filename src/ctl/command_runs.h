#pragma once
// Each command's run, in a file of its own (list_command.cpp ...): what it
// reads, what it writes, and the status it ends with. The invocation has
// passed the command line's checks (ctl/command_line.h).
#include "ctl/invocation.h"

namespace chvox::ctl {

Status RunList(Context& c);
Status RunGet(Context& c);
Status RunSet(Context& c);
Status RunDump(Context& c);
Status RunLoad(Context& c);
Status RunCheck(Context& c);
Status RunReset(Context& c);
Status RunDiff(Context& c);
Status RunHelp(Context& c);

}  // namespace chvox::ctl
