#pragma once
// A change of the settings file on disk while the editor runs, as the menu
// and the screens take it: the file read again, and every setting the person
// has not changed taking its value (settings/store/settings_merge.h).
#include <cstdint>
#include <functional>

#include "screens/state.h"

namespace chvox {

// Takes the file as it is now, with `mine` the settings as the caller has
// them (a screen's edits written into a copy of the current settings): the
// current settings and the record last read follow the file. True when that
// changed what the person sees; false too when the file could not be read
// (gone, short, unreadable), which changes nothing.
bool TakeChangeOnDisk(State& state, const SettingsRecord& mine);

// The next typed key's code, as Console::ReadKeyCode gives it; a change on
// disk meanwhile goes to `onChange` first, and the wait goes on.
uint8_t ReadKeyFollowingFile(State& state, const std::function<void()>& onChange);

// Runs `repaint` and puts the cursor and the pen back as they were: a
// repaint between two keys leaves the screen's loop as it had them.
void RepaintInPlace(Console& console, const std::function<void()>& repaint);

}  // namespace chvox
