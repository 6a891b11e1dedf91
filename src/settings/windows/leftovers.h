#pragma once
// The clean-up of the copies that saves killed before their swap left
// beside the settings file.
#include "settings/windows/target.h"
#include "win32/files.h"

namespace chvox {

// Removes names of the new copies' form (settings/store/copy_name.h) for
// this file whose writer process is gone, each a file with one link, no
// link itself, and no more than a record in it, as this program makes them.
// Anything else is left alone, and so is a directory that cannot be listed.
void RemoveLeftovers(win32::Files& files, const WindowsTarget& target);

}  // namespace chvox
