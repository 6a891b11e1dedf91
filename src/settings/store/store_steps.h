#pragma once
// The steps a failure of the store names, each with its direction and what
// it says to the operator. The editor's "Runtime error NNN at <step>." line
// names them, so every storage fails a step under the same name.
#include "settings/store/store_failure.h"

namespace chvox::steps {

inline constexpr auto kRead = IoDirection::kRead;
inline constexpr auto kWrite = IoDirection::kWrite;

// The editor's start: the file found, opened, or made with the first-run
// defaults; and a reading command's open.
inline constexpr IoStep kLoadResolve{"LoadSettings.resolve", kRead, "cannot follow the path"};
inline constexpr IoStep kLoadOpen{"LoadSettings.open", kRead, "cannot open for reading and writing"};
inline constexpr IoStep kReadOpen{"ReadSettingsFile.open", kRead, "cannot open for reading"};
inline constexpr IoStep kLoadCreate{"LoadSettings.create", kWrite, "cannot create"};
inline constexpr IoStep kLoadWrite{"LoadSettings.write", kWrite, "cannot write the first-run settings"};
inline constexpr IoStep kLoadCloseNew{"LoadSettings.closeNew", kWrite,
                                      "cannot close after writing the first-run settings"};
inline constexpr IoStep kLoadReopen{"LoadSettings.reopen", kRead, "cannot open again for reading and writing"};
inline constexpr IoStep kLoadClose{"LoadSettings.close", kWrite, "cannot close"};

// A change of the file.
inline constexpr IoStep kSaveLock{"SaveSettings.lock", kWrite, "cannot take the writers' lock"};
inline constexpr IoStep kSaveRead{"SaveSettings.read", kRead, "cannot read"};
inline constexpr IoStep kSaveResolve{"SaveSettings.resolve", kRead, "cannot follow the path"};
inline constexpr IoStep kSaveStat{"SaveSettings.stat", kRead, "cannot examine"};
inline constexpr IoStep kSaveCheck{"SaveSettings.check", kWrite, "may not be written"};
inline constexpr IoStep kSaveCreate{"SaveSettings.create", kWrite, "cannot create the new copy in its directory"};
inline constexpr IoStep kSaveOwner{"SaveSettings.owner", kWrite, "cannot give the new copy the file's owner"};
inline constexpr IoStep kSaveAttributes{"SaveSettings.attributes", kWrite,
                                        "cannot give the new copy the file's attributes"};
inline constexpr IoStep kSaveMode{"SaveSettings.mode", kWrite, "cannot give the new copy the file's permissions"};
inline constexpr IoStep kSaveWrite{"SaveSettings.write", kWrite, "cannot write"};
inline constexpr IoStep kSaveSync{"SaveSettings.sync", kWrite, "cannot flush to disk"};
inline constexpr IoStep kSaveLink{"SaveSettings.link", kWrite, "cannot name the new copy"};
inline constexpr IoStep kSaveClose{"SaveSettings.close", kWrite, "cannot close"};
inline constexpr IoStep kSaveRename{"SaveSettings.rename", kWrite, "cannot replace"};
inline constexpr IoStep kSaveSyncDir{"SaveSettings.syncDir", kWrite, "cannot flush its directory to disk"};
inline constexpr IoStep kSaveOverwrite{"SaveSettings.overwrite", kWrite, "cannot write in place"};
inline constexpr IoStep kSaveTruncate{"SaveSettings.truncate", kWrite, "cannot cut to the record's size"};
// The copy of the file a change keeps, asked for, before anything is written.
inline constexpr IoStep kSaveBackup{"SaveSettings.backup", kWrite, "cannot keep a backup beside it"};

// Another file read whole: chvoxctl's documents.
inline constexpr IoStep kTextOpen{"ReadText.open", kRead, "cannot open"};
inline constexpr IoStep kTextRead{"ReadText.read", kRead, "cannot read"};

}  // namespace chvox::steps
