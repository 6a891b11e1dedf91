#pragma once
// The whole run of the editor, from the load of the settings to the farewell.
#include <string>

#include "console/program_exit.h"
#include "screens/state.h"
#include "settings/store/storage.h"

namespace chvox {

// One run on the settings file `path`: load, menu, save, farewell. Returns how it ends: status 0, and
// for standard error the save's warning, if any (the farewell is on the
// screen, for the terminal to leave behind); fatal errors and Ctrl-Break
// leave as a ProgramExit.
ProgramExit RunProgram(State& state, Storage& storage, const std::string& path);

}  // namespace chvox
