#pragma once
// The whole run of the editor, from the load of the settings to the farewell.
#include "posix/file_system.h"
#include "screens/state.h"

namespace chvox {

// One run: load, menu, save, farewell. Returns the exit status; fatal errors
// and Ctrl-Break leave as a ProgramExit.
int RunProgram(State& state, FileSystem& files);

}  // namespace chvox
