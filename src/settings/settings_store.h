#pragma once
// The editor's load and save steps over the settings file it edits (`path`:
// CHVOX.CFG in the current directory unless the command line names another):
// the screen cleared, the beep on a short record, the merge and the wait for
// another writer at the save; and between them, the reads of the file when
// it changed on disk.
#include <optional>
#include <string>

#include "console/console.h"
#include "settings/store/settings_file.h"
#include "settings/store/settings_record.h"
#include "settings/store/storage.h"

namespace chvox {

// Creates the file with the first-run defaults when it does not exist; a short
// or unreadable record gives a beep and the recovery defaults.
void LoadSettings(Console& console, Storage& storage, const std::string& path, SettingsRecord& record);
// The file read again while the editor runs, once its watch saw a change
// (settings/posix/settings_watch.h): the record it holds now, or nothing when it
// is gone, holds no whole record, or cannot be read, so that what the
// screens show stays as it is (the save then says what it must). Nothing is
// made, written or shown, and nothing waits: a FIFO in the file's place is
// refused as it opens.
std::optional<SettingsRecord> RereadSettings(Storage& storage, const std::string& path);

// Saves the session's changes: `loaded` is the base they are told from, the
// record as LoadSettings gave it or as last read while the editor ran
// (settings/store/settings_merge.h). Every setting whose value `record` changed from it is stored over the
// file as it is at the save, and the others keep what the file holds then, so
// what another program or editor wrote meanwhile stays. A file that holds no
// whole record then gets `record` whole. While another writer holds the
// file's lock (or, on a file system without locks, its lock file) the save
// waits as long as it takes, saying so on the screen after a second; where
// no lock can be taken at all, it says why at once and tries again each
// second. Ctrl-Break still ends the program. A step that failed once the
// record was in the file gives the warning for standard error after the
// farewell (settings/fatal_io_error.h); every other failure ends the program.
std::optional<std::string> SaveSettings(Console& console, Storage& storage, const std::string& path,
                                        const SettingsRecord& record, const SettingsRecord& loaded);

}  // namespace chvox
