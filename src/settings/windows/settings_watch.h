#pragma once
// The editor's watch on the settings file while it runs, so that a change
// another program makes on disk shows at once. It reads nothing of the file:
// what changed is read by RereadSettings (settings/settings_store.h).
#include <memory>
#include <string>

#include "console/file_watch.h"

namespace chvox {

// A watch on the file at `path` (UTF-8, relative to the working directory),
// for the host to wait on. A save replaces the file, so it is the directory
// that is watched, for the file's name, which Windows matches whatever its
// case; where `path` is a symbolic link, the directory of the file it leads
// to as well. Null where the system gives no watch (a directory not there):
// the editor then shows what it read at the start, as before.
std::unique_ptr<FileWatch> WatchSettingsFile(const std::string& path);

}  // namespace chvox
