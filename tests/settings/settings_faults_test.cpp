// Every file operation of the store failing in turn, and a disk that is full
// for real: each failure gives its fatal line and loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "posix/posix_file_system.h"
#include "settings/child_process.h"
#include "settings/faulty_file_system.h"
#include "settings/posix/posix_storage.h"
#include "settings/record_fixture.h"
#include "settings/settings_store.h"
#include "settings/store_fixtures.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AsVector;
using test::CallKind;
using test::Entries;
using test::FileBytes;
using test::SampleRecord;

enum class Scenario {
  kFirstRun,    // LoadSettings with no file
  kExisting,    // LoadSettings of a file holding SampleRecord(1)
  kSave,        // SaveSettings of SampleRecord(2) over a file holding SampleRecord(1)
  kSaveKept,    // the same, the file carrying an extended attribute the save must keep
  kSaveLinked,  // the same, the file having a second name: saved in place
  // CHVOX.CFG the saver's own link to shared/sub/CHVOX.CFG, where shared/sub
  // is a link to private/: LoadSettings with no file there, LoadSettings of
  // one holding SampleRecord(1), and SaveSettings of SampleRecord(2) over it.
  kFirstRunShared,
  kExistingShared,
  kSaveShared,
  kSaveGone,  // SaveSettings of SampleRecord(2) where the file is gone: made anew
};
// What CHVOX.CFG holds afterwards. kTorn: part new, part old, which only a
// file system that stops a one-sector write part-way could bring about.
// kNoRecord: the name still leads to no file.
enum class After { kAbsent, kOld, kFirstRun, kNew, kTorn, kNoRecord };
// How a save that completed got there.
enum class Path { kReplaced, kInPlace };

struct FaultCase {
  const char* name;
  Scenario scenario;
  test::Fault fault;
  int status;        // 0: the operation completes
  const char* step;  // of the "Runtime error" line
  After after;
  bool beep = false;  // and the recovery defaults
  Path path = Path::kReplaced;
  test::Traits traits = {};
  const char* reason = nullptr;  // on standard error, for a failure with no errno of its own
  // A save whose step failed once the record was in the file: it completes
  // (status 0) with a warning naming that step, in these words.
  const char* late = nullptr;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

constexpr auto kFirstRun = Scenario::kFirstRun;
constexpr auto kExisting = Scenario::kExisting;
constexpr auto kSave = Scenario::kSave;
constexpr auto kKept = Scenario::kSaveKept;
constexpr auto kLinked = Scenario::kSaveLinked;
constexpr auto kGone = Scenario::kSaveGone;
constexpr auto kInPlace = Path::kInPlace;
constexpr auto kReplaced = Path::kReplaced;
constexpr test::Traits kNoUnnamedFiles{false};
constexpr test::Traits kSharedLinks{.sharedDirectory = "shared"};
constexpr test::Traits kNoFileLocks{.locks = false};
constexpr const char* kPlanted =
    "CHVOX.CFG (shared/sub): cannot follow the path: a symbolic link in a sticky directory that anyone may write";

// Calls are counted per kind within one operation. LoadSettings of an existing
// file: open of the directory, readlink of the name, open, (stat), read,
// close. First run: the same open and readlink, open (fails: no file), stat,
// create (O_TMPFILE), write, link to the name, close, open again, read, close.
// SaveSettings: open of the directory, readlink of the name, open of the file
// for reading and writing and its stat, its lock, the directory's listing (for
// leftovers), the read of the record, create (O_TMPFILE), write, owner;
// the old file's attributes listed and read, the new copy's listed, each set;
// mode, the copy's stat and attributes read back; sync, link, rename, close;
// open, sync and close of the directory; then the close of the unwritten old
// file. In place (two links): the same up to the listing, then pwrite,
// ftruncate, sync and close of the file. Where the file is gone: the open of
// the directory, the readlink and the open of the file (both finding none),
// the listing, create, write, sync, link to the file's name, close; open,
// sync and close of the directory.
const FaultCase kCases[] = {
    {.name = "FirstRunCreateAccess",
     .scenario = kFirstRun,
     .fault = {CallKind::kCreate, 1, EACCES},
     .status = 5,
     .step = "LoadSettings.create",
     .after = After::kAbsent},
    {.name = "FirstRunCreateFull",
     .scenario = kFirstRun,
     .fault = {CallKind::kCreate, 1, ENOSPC},
     .status = 101,
     .step = "LoadSettings.create",
     .after = After::kAbsent},
    {.name = "FirstRunCreateTooMany",
     .scenario = kFirstRun,
     .fault = {CallKind::kCreate, 1, EMFILE},
     .status = 4,
     .step = "LoadSettings.create",
     .after = After::kAbsent},
    {.name = "FirstRunCreateGone",
     .scenario = kFirstRun,
     .fault = {CallKind::kCreate, 1, ENOENT},
     .status = 2,
     .step = "LoadSettings.create",
     .after = After::kAbsent},
    {.name = "FirstRunWriteFull",
     .scenario = kFirstRun,
     .fault = {CallKind::kWrite, 1, ENOSPC},
     .status = 101,
     .step = "LoadSettings.write",
     .after = After::kAbsent},
    {.name = "FirstRunWriteQuota",
     .scenario = kFirstRun,
     .fault = {CallKind::kWrite, 1, EDQUOT},
     .status = 101,
     .step = "LoadSettings.write",
     .after = After::kAbsent},
    {.name = "FirstRunWriteTooBig",
     .scenario = kFirstRun,
     .fault = {CallKind::kWrite, 1, EFBIG},
     .status = 101,
     .step = "LoadSettings.write",
     .after = After::kAbsent},
    {.name = "FirstRunShortWriteThenIo",
     .scenario = kFirstRun,
     .fault = {CallKind::kShortWrite, 1, EIO},
     .status = 101,
     .step = "LoadSettings.write",
     .after = After::kAbsent},
    {.name = "FirstRunShortWriteOnly",
     .scenario = kFirstRun,
     .fault = {CallKind::kShortWrite, 1, 0},
     .status = 0,
     .step = "",
     .after = After::kFirstRun},
    {.name = "FirstRunCloseIo",
     .scenario = kFirstRun,
     .fault = {CallKind::kClose, 1, EIO},
     .status = 101,
     .step = "LoadSettings.closeNew",
     .after = After::kAbsent},
    {.name = "FirstRunReopenTooMany",
     .scenario = kFirstRun,
     .fault = {CallKind::kOpen, 3, EMFILE},
     .status = 4,
     .step = "LoadSettings.reopen",
     .after = After::kAbsent},
    {.name = "FirstRunReadIo",
     .scenario = kFirstRun,
     .fault = {CallKind::kRead, 1, EIO},
     .status = 0,
     .step = "",
     .after = After::kFirstRun,
     .beep = true},
    {.name = "FirstRunFinalCloseIo",
     .scenario = kFirstRun,
     .fault = {CallKind::kClose, 2, EIO},
     .status = 101,
     .step = "LoadSettings.close",
     .after = After::kFirstRun},
    {.name = "ExistingOpenAccess",
     .scenario = kExisting,
     .fault = {CallKind::kOpen, 2, EACCES},
     .status = 5,
     .step = "LoadSettings.open",
     .after = After::kOld},
    {.name = "ExistingOpenIo",
     .scenario = kExisting,
     .fault = {CallKind::kOpen, 2, EIO},
     .status = 100,
     .step = "LoadSettings.open",
     .after = After::kOld},
    {.name = "ExistingOpenTooMany",
     .scenario = kExisting,
     .fault = {CallKind::kOpen, 2, ENFILE},
     .status = 4,
     .step = "LoadSettings.open",
     .after = After::kOld},
    {.name = "ExistingReadIo",
     .scenario = kExisting,
     .fault = {CallKind::kRead, 1, EIO},
     .status = 0,
     .step = "",
     .after = After::kOld,
     .beep = true},
    {.name = "ExistingCloseIo",
     .scenario = kExisting,
     .fault = {CallKind::kClose, 1, EIO},
     .status = 101,
     .step = "LoadSettings.close",
     .after = After::kOld},
    // Finding the file.
    {.name = "SaveDirectoryAccess",
     .scenario = kSave,
     .fault = {CallKind::kOpen, 1, EACCES},
     .status = 5,
     .step = "SaveSettings.resolve",
     .after = After::kOld},
    {.name = "SaveResolveAccess",
     .scenario = kSave,
     .fault = {CallKind::kReadLink, 1, EACCES},
     .status = 5,
     .step = "SaveSettings.resolve",
     .after = After::kOld},
    {.name = "SaveResolveLoop",
     .scenario = kSave,
     .fault = {CallKind::kReadLink, 1, ELOOP},
     .status = 3,
     .step = "SaveSettings.resolve",
     .after = After::kOld},
    {.name = "SaveCheckAccess",
     .scenario = kSave,
     .fault = {CallKind::kOpen, 2, EACCES},
     .status = 5,
     .step = "SaveSettings.check",
     .after = After::kOld},
    {.name = "SaveCheckReadOnlyDisk",
     .scenario = kSave,
     .fault = {CallKind::kOpen, 2, EROFS},
     .status = 5,
     .step = "SaveSettings.check",
     .after = After::kOld},
    {.name = "SaveCheckBusy",
     .scenario = kSave,
     .fault = {CallKind::kOpen, 2, ETXTBSY},
     .status = 5,
     .step = "SaveSettings.check",
     .after = After::kOld},
    {.name = "SaveStatIo",
     .scenario = kSave,
     .fault = {CallKind::kStat, 1, EIO},
     .status = 100,
     .step = "SaveSettings.stat",
     .after = After::kOld},
    {.name = "SaveUnlistableDirectory",
     .scenario = kSave,
     .fault = {CallKind::kList, 1, EACCES},
     .status = 0,
     .step = "",
     .after = After::kNew},
    // The file as it is at the save, read under the lock: a read that fails
    // leaves nothing to merge with, so nothing is written.
    {.name = "SaveReadIo",
     .scenario = kSave,
     .fault = {CallKind::kRead, 1, EIO},
     .status = 100,
     .step = "SaveSettings.read",
     .after = After::kOld},
    // The new copy: made, written, flushed, named, renamed.
    {.name = "SaveCreateFull",
     .scenario = kSave,
     .fault = {CallKind::kCreate, 1, ENOSPC},
     .status = 101,
     .step = "SaveSettings.create",
     .after = After::kOld},
    {.name = "SaveCreateTooMany",
     .scenario = kSave,
     .fault = {CallKind::kCreate, 1, EMFILE},
     .status = 4,
     .step = "SaveSettings.create",
     .after = After::kOld},
    {.name = "SaveWriteFull",
     .scenario = kSave,
     .fault = {CallKind::kWrite, 1, ENOSPC},
     .status = 101,
     .step = "SaveSettings.write",
     .after = After::kOld},
    {.name = "SaveWriteQuota",
     .scenario = kSave,
     .fault = {CallKind::kWrite, 1, EDQUOT},
     .status = 101,
     .step = "SaveSettings.write",
     .after = After::kOld},
    {.name = "SaveWriteTooBig",
     .scenario = kSave,
     .fault = {CallKind::kWrite, 1, EFBIG},
     .status = 101,
     .step = "SaveSettings.write",
     .after = After::kOld},
    {.name = "SaveWriteIo",
     .scenario = kSave,
     .fault = {CallKind::kWrite, 1, EIO},
     .status = 101,
     .step = "SaveSettings.write",
     .after = After::kOld},
    {.name = "SaveShortWriteThenFull",
     .scenario = kSave,
     .fault = {CallKind::kShortWrite, 1, ENOSPC},
     .status = 101,
     .step = "SaveSettings.write",
     .after = After::kOld},
    {.name = "SaveShortWriteOnly",
     .scenario = kSave,
     .fault = {CallKind::kShortWrite, 1, 0},
     .status = 0,
     .step = "",
     .after = After::kNew},
    {.name = "SaveOwnerIo",
     .scenario = kSave,
     .fault = {CallKind::kChangeOwner, 1, EIO},
     .status = 101,
     .step = "SaveSettings.owner",
     .after = After::kOld},
    {.name = "SaveModeIo",
     .scenario = kSave,
     .fault = {CallKind::kChangeMode, 1, EIO},
     .status = 101,
     .step = "SaveSettings.mode",
     .after = After::kOld},
    {.name = "SaveReadBackStatIo",
     .scenario = kSave,
     .fault = {CallKind::kStat, 2, EIO},
     .status = 100,
     .step = "SaveSettings.stat",
     .after = After::kOld},
    {.name = "SaveSyncIo",
     .scenario = kSave,
     .fault = {CallKind::kSync, 1, EIO},
     .status = 101,
     .step = "SaveSettings.sync",
     .after = After::kOld},
    {.name = "SaveSyncFull",
     .scenario = kSave,
     .fault = {CallKind::kSync, 1, ENOSPC},
     .status = 101,
     .step = "SaveSettings.sync",
     .after = After::kOld},
    {.name = "SaveLinkFull",
     .scenario = kSave,
     .fault = {CallKind::kLink, 1, ENOSPC},
     .status = 101,
     .step = "SaveSettings.link",
     .after = After::kOld},
    // Closed after the rename: the new record is in place and flushed.
    {.name = "SaveCloseIo",
     .scenario = kSave,
     .fault = {CallKind::kClose, 1, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .late = "cannot close"},
    {.name = "SaveRenameIo",
     .scenario = kSave,
     .fault = {CallKind::kRename, 1, EIO},
     .status = 101,
     .step = "SaveSettings.rename",
     .after = After::kOld},
    {.name = "SaveRenameFull",
     .scenario = kSave,
     .fault = {CallKind::kRename, 1, ENOSPC},
     .status = 101,
     .step = "SaveSettings.rename",
     .after = After::kOld},
    {.name = "SaveDirectoryUnreadable",
     .scenario = kSave,
     .fault = {CallKind::kOpen, 3, EACCES},
     .status = 0,
     .step = "",
     .after = After::kNew},
    {.name = "SaveDirectorySyncUnsupported",
     .scenario = kSave,
     .fault = {CallKind::kSync, 2, EINVAL},
     .status = 0,
     .step = "",
     .after = After::kNew},
    // The new record is in place, but whether it reached the disk is unknown.
    {.name = "SaveDirectorySyncIo",
     .scenario = kSave,
     .fault = {CallKind::kSync, 2, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .late = "cannot flush its directory to disk"},
    {.name = "SaveUnwrittenCloseIo",
     .scenario = kSave,
     .fault = {CallKind::kClose, 3, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew},
    // A copy that cannot be made alike, or renamed, sends the save in place.
    {.name = "SaveCreateAccess",
     .scenario = kSave,
     .fault = {CallKind::kCreate, 1, EACCES},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveCreateReadOnlyDirectory",
     .scenario = kSave,
     .fault = {CallKind::kCreate, 1, EROFS},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveOwnerNotPermitted",
     .scenario = kSave,
     .fault = {CallKind::kChangeOwner, 1, EPERM},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveOwnerUnmapped",
     .scenario = kSave,
     .fault = {CallKind::kChangeOwner, 1, EINVAL},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveModeNotPermitted",
     .scenario = kSave,
     .fault = {CallKind::kChangeMode, 1, EPERM},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    // A mode change that reports success and changes nothing: the copy reads
    // back with its first mode, 0600, so it is not alike.
    {.name = "SaveModeIgnored",
     .scenario = kSave,
     .fault = {CallKind::kChangeMode, 1, 0},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveLinkWithoutProc",
     .scenario = kSave,
     .fault = {CallKind::kLink, 1, ENOENT},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveRenameBindMounted",
     .scenario = kSave,
     .fault = {CallKind::kRename, 1, EBUSY},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveRenameStickyDirectory",
     .scenario = kSave,
     .fault = {CallKind::kRename, 1, EPERM},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveRenameCrossDevice",
     .scenario = kSave,
     .fault = {CallKind::kRename, 1, EXDEV},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    // The old file's extended attribute goes with the copy, or the save goes in place.
    {.name = "SaveKeptAttributeCopied",
     .scenario = kKept,
     .fault = {CallKind::kSync, 2, EINVAL},
     .status = 0,
     .step = "",
     .after = After::kNew},
    {.name = "SaveKeptListIo",
     .scenario = kKept,
     .fault = {CallKind::kListAttributes, 1, EIO},
     .status = 101,
     .step = "SaveSettings.attributes",
     .after = After::kOld},
    {.name = "SaveKeptGetIo",
     .scenario = kKept,
     .fault = {CallKind::kGetAttribute, 1, EIO},
     .status = 101,
     .step = "SaveSettings.attributes",
     .after = After::kOld},
    {.name = "SaveKeptSetIo",
     .scenario = kKept,
     .fault = {CallKind::kSetAttribute, 1, EIO},
     .status = 101,
     .step = "SaveSettings.attributes",
     .after = After::kOld},
    {.name = "SaveKeptUnreadable",
     .scenario = kKept,
     .fault = {CallKind::kGetAttribute, 1, EACCES},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveKeptSetNotPermitted",
     .scenario = kKept,
     .fault = {CallKind::kSetAttribute, 1, EPERM},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveKeptSetUnsupported",
     .scenario = kKept,
     .fault = {CallKind::kSetAttribute, 1, ENOTSUP},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    // The copy reads back without the attribute: not alike.
    {.name = "SaveKeptMissingOnReadBack",
     .scenario = kKept,
     .fault = {CallKind::kGetAttribute, 2, ENODATA},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    // A file system without O_TMPFILE: a named copy, removed on every failure.
    {.name = "SaveNamedCopy",
     .scenario = kSave,
     .fault = {CallKind::kSync, 2, EINVAL},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kReplaced,
     .traits = kNoUnnamedFiles},
    {.name = "SaveNamedWriteFull",
     .scenario = kSave,
     .fault = {CallKind::kWrite, 1, ENOSPC},
     .status = 101,
     .step = "SaveSettings.write",
     .after = After::kOld,
     .beep = false,
     .path = kReplaced,
     .traits = kNoUnnamedFiles},
    {.name = "SaveNamedSyncIo",
     .scenario = kSave,
     .fault = {CallKind::kSync, 1, EIO},
     .status = 101,
     .step = "SaveSettings.sync",
     .after = After::kOld,
     .beep = false,
     .path = kReplaced,
     .traits = kNoUnnamedFiles},
    {.name = "SaveNamedCreateAccess",
     .scenario = kSave,
     .fault = {CallKind::kCreate, 1, EACCES},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace,
     .traits = kNoUnnamedFiles},
    {.name = "SaveNamedRenameBusy",
     .scenario = kSave,
     .fault = {CallKind::kRename, 1, EBUSY},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace,
     .traits = kNoUnnamedFiles},
    // In place: one write at offset 0, cut to the record, flushed, closed.
    {.name = "SaveInPlaceWriteFull",
     .scenario = kLinked,
     .fault = {CallKind::kWrite, 1, ENOSPC},
     .status = 101,
     .step = "SaveSettings.overwrite",
     .after = After::kOld},
    {.name = "SaveInPlaceWriteIo",
     .scenario = kLinked,
     .fault = {CallKind::kWrite, 1, EIO},
     .status = 101,
     .step = "SaveSettings.overwrite",
     .after = After::kOld},
    {.name = "SaveInPlaceShortWriteOnly",
     .scenario = kLinked,
     .fault = {CallKind::kShortWrite, 1, 0},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace},
    {.name = "SaveInPlaceShortWriteThenIo",
     .scenario = kLinked,
     .fault = {CallKind::kShortWrite, 1, EIO},
     .status = 101,
     .step = "SaveSettings.overwrite",
     .after = After::kTorn},
    // The record is written over the old one: what fails after it is late.
    {.name = "SaveInPlaceTruncateIo",
     .scenario = kLinked,
     .fault = {CallKind::kTruncate, 1, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace,
     .late = "cannot cut to the record's size"},
    {.name = "SaveInPlaceSyncIo",
     .scenario = kLinked,
     .fault = {CallKind::kSync, 1, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace,
     .late = "cannot flush to disk"},
    {.name = "SaveInPlaceCloseIo",
     .scenario = kLinked,
     .fault = {CallKind::kClose, 1, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .beep = false,
     .path = kInPlace,
     .late = "cannot close"},
    // The file gone by the save: made anew, given its name only while free.
    {.name = "SaveGoneSyncIo",
     .scenario = kGone,
     .fault = {CallKind::kSync, 1, EIO},
     .status = 101,
     .step = "SaveSettings.sync",
     .after = After::kAbsent},
    {.name = "SaveGoneLinkIo",
     .scenario = kGone,
     .fault = {CallKind::kLink, 1, EIO},
     .status = 101,
     .step = "SaveSettings.link",
     .after = After::kAbsent},
    {.name = "SaveGoneCloseIo",
     .scenario = kGone,
     .fault = {CallKind::kClose, 1, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .late = "cannot close"},
    {.name = "SaveGoneDirectorySyncIo",
     .scenario = kGone,
     .fault = {CallKind::kSync, 2, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .late = "cannot flush its directory to disk"},
    // Where the file system has no locks, the save takes the lock file
    // beside the file: made (create, write, sync, link) before the listing,
    // removed whatever becomes of the save, and where it cannot be made the
    // save waits a second and tries again.
    {.name = "SaveWithoutFileLocks",
     .scenario = kSave,
     .fault = {CallKind::kSync, 3, EINVAL},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .traits = kNoFileLocks},
    {.name = "SaveWithoutFileLocksNoLockFileAtFirst",
     .scenario = kSave,
     .fault = {CallKind::kCreate, 1, EACCES},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .traits = kNoFileLocks},
    {.name = "SaveWithoutFileLocksLockFileNotFlushedAtFirst",
     .scenario = kSave,
     .fault = {CallKind::kSync, 1, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .traits = kNoFileLocks},
    {.name = "SaveWithoutFileLocksWriteFull",
     .scenario = kSave,
     .fault = {CallKind::kWrite, 2, ENOSPC},
     .status = 101,
     .step = "SaveSettings.write",
     .after = After::kOld,
     .traits = kNoFileLocks},
    {.name = "SaveWithoutFileLocksInPlaceSyncIo",
     .scenario = kLinked,
     .fault = {CallKind::kSync, 2, EIO},
     .status = 0,
     .step = "",
     .after = After::kNew,
     .path = kInPlace,
     .traits = kNoFileLocks,
     .late = "cannot flush to disk"},
    // A link on the way in a sticky directory anyone may write, neither the
    // saver's nor the directory owner's, is refused where it stands, however
    // the path reaches it; the same links another user did not plant lead
    // the save through.
    {.name = "SaveThroughALinkOnTheWay",
     .scenario = Scenario::kSaveShared,
     .fault = {CallKind::kSync, 2, EINVAL},
     .status = 0,
     .step = "",
     .after = After::kNew},
    {.name = "SaveThroughAPlantedLinkOnTheWay",
     .scenario = Scenario::kSaveShared,
     .fault = {CallKind::kLock, 0, 0},
     .status = 5,
     .step = "SaveSettings.resolve",
     .after = After::kOld,
     .traits = kSharedLinks,
     .reason = kPlanted},
    {.name = "ExistingThroughAPlantedLinkOnTheWay",
     .scenario = Scenario::kExistingShared,
     .fault = {CallKind::kLock, 0, 0},
     .status = 5,
     .step = "LoadSettings.resolve",
     .after = After::kOld,
     .traits = kSharedLinks,
     .reason = kPlanted},
    {.name = "FirstRunThroughAPlantedLinkOnTheWay",
     .scenario = Scenario::kFirstRunShared,
     .fault = {CallKind::kLock, 0, 0},
     .status = 5,
     .step = "LoadSettings.resolve",
     .after = After::kNoRecord,
     .traits = kSharedLinks,
     .reason = kPlanted},
};

constexpr const char* kAttribute = "user.chvox";
constexpr std::string_view kAttributeValue = "kept";
constexpr const char* kSecondName = "CHVOX.BAK";

std::optional<std::string> AttributeOf(const char* path) {
  std::string value(64, '\0');
  const ssize_t size = getxattr(path, kAttribute, value.data(), value.size());
  if (size < 0) return std::nullopt;
  value.resize(static_cast<size_t>(size));
  return value;
}

ino_t InodeOf(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 ? info.st_ino : 0;
}

std::string RuntimeErrorLine(int status, const std::string& step) {
  char number[4];
  std::snprintf(number, sizeof number, "%03d", status);
  return std::string("Runtime error ") + number + " at " + step + ".\n";
}

// A group the saver may give a file, other than the one its new files get:
// any group as root, else another of the user's own groups, if it has one.
std::optional<gid_t> OtherGroup() {
  if (geteuid() == 0) return getegid() == 65534 ? 65533 : 65534;
  std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
  groups.resize(static_cast<size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  for (const gid_t group : groups) {
    if (group != getegid()) return group;
  }
  return std::nullopt;
}

class SettingsFaultTest : public testing::TestWithParam<FaultCase> {
 protected:
  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
};

// What a row's run leaves to check beyond its status and the file's bytes.
struct RunResult {
  const FaultCase& c;
  const std::optional<ProgramExit>& exit;
  const ScriptedDevice& device;
  const SettingsRecord& record;
  const std::optional<std::vector<uint8_t>>& after;
  const struct stat& owner;  // the old file's, before the run
  ino_t inode;               // the old file's, before the run
};

// Each scenario's own steps: what it puts in the directory (a reason to skip
// when the file system cannot hold it), the operation it runs, and what it
// checks besides what every row checks.
struct ScenarioSteps {
  std::optional<std::string> (*prepare)(struct stat& owner);
  // The save's warning, if any.
  std::optional<std::string> (*operate)(Storage& storage, Console& console, SettingsRecord& record);
  void (*check)(const RunResult& run);
};

std::optional<std::string> NoFile(struct stat&) { return std::nullopt; }

std::optional<std::string> OldFile(struct stat&) {
  test::WriteFileBytes(kSettingsFileName, AsVector(EncodeRecord(SampleRecord(1))));
  return std::nullopt;
}

// The old file belongs to a group a new file would not get, so a save that
// loses the file's group shows.
std::optional<std::string> OldFileToSave(struct stat& owner) {
  OldFile(owner);
  if (const std::optional<gid_t> group = OtherGroup()) {
    EXPECT_EQ(chown(kSettingsFileName, static_cast<uid_t>(-1), *group), 0) << std::strerror(errno);
  }
  EXPECT_EQ(stat(kSettingsFileName, &owner), 0);
  return std::nullopt;
}

std::optional<std::string> OldFileWithAttribute(struct stat& owner) {
  OldFileToSave(owner);
  if (setxattr(kSettingsFileName, kAttribute, kAttributeValue.data(), kAttributeValue.size(), 0) != 0)
    return std::string("the scratch directory's file system takes no user attributes: ") + std::strerror(errno);
  return std::nullopt;
}

std::optional<std::string> OldFileWithSecondName(struct stat& owner) {
  OldFileToSave(owner);
  EXPECT_EQ(link(kSettingsFileName, kSecondName), 0);
  return std::nullopt;
}

// CHVOX.CFG -> shared/sub/CHVOX.CFG, shared/sub -> ../private.
std::optional<std::string> SharedLinks(struct stat&) {
  EXPECT_EQ(mkdir("private", 0700), 0);
  EXPECT_EQ(mkdir("shared", 0755), 0);
  EXPECT_EQ(symlink("../private", "shared/sub"), 0);
  EXPECT_EQ(symlink("shared/sub/CHVOX.CFG", kSettingsFileName), 0);
  return std::nullopt;
}

std::optional<std::string> SharedLinksToAFile(struct stat& owner) {
  SharedLinks(owner);
  test::WriteFileBytes("private/CHVOX.CFG", AsVector(EncodeRecord(SampleRecord(1))));
  EXPECT_EQ(stat(kSettingsFileName, &owner), 0);
  return std::nullopt;
}

std::optional<std::string> Load(Storage& storage, Console& console, SettingsRecord& record) {
  LoadSettings(console, storage, kSettingsFileName, record);
  return std::nullopt;
}

std::optional<std::string> Save(Storage& storage, Console&, SettingsRecord&) {
  return SaveSettings(storage, SampleRecord(2));
}

// A load beeps only on a failed read, and gives the recovery set then; one
// that completes without a beep gives the file's record.
void CheckLoaded(const RunResult& run, const RecordBytes& loaded) {
  EXPECT_EQ(run.device.BeepCount(), run.c.beep ? 1 : 0);
  if (run.c.beep) {
    EXPECT_EQ(EncodeRecord(run.record), test::RecoveryBytes());
  }
  if (!run.c.beep && !run.exit) {
    EXPECT_EQ(EncodeRecord(run.record), loaded);
  }
}

void CheckLoad(const RunResult& run, const RecordBytes& loaded) {
  CheckLoaded(run, loaded);
  if (run.c.after != After::kAbsent) {
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
  }
}

void CheckFirstRun(const RunResult& run) { CheckLoad(run, test::FirstRunBytes()); }
void CheckExisting(const RunResult& run) { CheckLoad(run, EncodeRecord(SampleRecord(1))); }

// The old file stays itself unless it was replaced: by a save that completed
// (or whose last flush failed), on the path the row names, and whether the
// save completed or not, the file keeps its owner and group.
void CheckSaved(const RunResult& run, bool sameFile) {
  const bool replaced = run.c.after == After::kNew && run.c.path == kReplaced && !sameFile;
  EXPECT_EQ(InodeOf(kSettingsFileName) == run.inode, !replaced) << "replaced: " << replaced;
  struct stat now {};
  ASSERT_EQ(stat(kSettingsFileName, &now), 0);
  EXPECT_EQ(now.st_uid, run.owner.st_uid) << "the file's owner changed";
  EXPECT_EQ(now.st_gid, run.owner.st_gid) << "the file's group changed";
}

void CheckSave(const RunResult& run) {
  CheckSaved(run, false);
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

void CheckSaveKept(const RunResult& run) {
  CheckSave(run);
  EXPECT_EQ(AttributeOf(kSettingsFileName), kAttributeValue);
}

void CheckSaveGone(const RunResult& run) {
  if (run.c.after == After::kNew) {
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
  }
}

// Saved in place, so both names still show the one file.
void CheckSaveLinked(const RunResult& run) {
  CheckSaved(run, true);
  EXPECT_EQ(FileBytes(kSecondName), run.after);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{kSecondName, kSettingsFileName}));
}

// Both links stay links, and nothing is added on the way.
void CheckSharedLinks(const RunResult& run) {
  EXPECT_EQ(Entries("."), (std::vector<std::string>{kSettingsFileName, "private", "shared"}));
  EXPECT_EQ(Entries("shared"), std::vector<std::string>{"sub"});
  struct stat link {};
  EXPECT_EQ(lstat("shared/sub", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(lstat(kSettingsFileName, &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(Entries("private"),
            run.c.after == After::kNoRecord ? std::vector<std::string>{} : std::vector<std::string>{kSettingsFileName});
}

void CheckLoadShared(const RunResult& run) {
  CheckLoaded(run, EncodeRecord(SampleRecord(1)));
  CheckSharedLinks(run);
}

void CheckSaveShared(const RunResult& run) {
  CheckSaved(run, false);
  CheckSharedLinks(run);
}

ScenarioSteps StepsOf(Scenario scenario) {
  switch (scenario) {
    case kFirstRun:
      return {NoFile, Load, CheckFirstRun};
    case kExisting:
      return {OldFile, Load, CheckExisting};
    case kSave:
      return {OldFileToSave, Save, CheckSave};
    case kKept:
      return {OldFileWithAttribute, Save, CheckSaveKept};
    case kLinked:
      return {OldFileWithSecondName, Save, CheckSaveLinked};
    case Scenario::kFirstRunShared:
      return {SharedLinks, Load, CheckLoadShared};
    case Scenario::kExistingShared:
      return {SharedLinksToAFile, Load, CheckLoadShared};
    case Scenario::kSaveShared:
      return {SharedLinksToAFile, Save, CheckSaveShared};
    case kGone:
      return {NoFile, Save, CheckSaveGone};
  }
  return {};
}

TEST_P(SettingsFaultTest, FailsWithItsLineAndLosesNothing) {
  const FaultCase& c = GetParam();
  const ScenarioSteps steps = StepsOf(c.scenario);
  const std::vector<uint8_t> old = AsVector(EncodeRecord(SampleRecord(1)));
  const std::vector<uint8_t> saved = AsVector(EncodeRecord(SampleRecord(2)));
  struct stat owner {};
  std::optional<std::string> skip;
  ASSERT_NO_FATAL_FAILURE(skip = steps.prepare(owner));
  if (skip) GTEST_SKIP() << *skip;
  ASSERT_FALSE(HasFailure()) << "the scenario could not be set up";
  const ino_t inode = InodeOf(kSettingsFileName);

  test::FaultyFileSystem files(c.fault, c.traits);
  PosixStorage storage(files);
  ScriptedDevice device;
  Console console(device);
  SettingsRecord record = SampleRecord(7);
  std::optional<std::string> warning;
  const std::optional<ProgramExit> exit = test::Attempt([&] { warning = steps.operate(storage, console, record); });
  ASSERT_TRUE(files.Fired()) << "the planned failure never happened";

  if (c.status == 0) {
    EXPECT_FALSE(exit.has_value()) << exit->standardOutput;
    if (c.late == nullptr) {
      EXPECT_EQ(warning, std::nullopt);
    } else {
      EXPECT_EQ(warning, std::string("chvoxcfg: warning: CHVOX.CFG: ") + c.late + ": " + std::strerror(c.fault.error) +
                             "; the settings are saved, but may not survive a power loss\n");
    }
  } else {
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, c.status);
    EXPECT_EQ(exit->standardOutput, RuntimeErrorLine(c.status, c.step));
    const std::string& why = exit->standardError;
    EXPECT_EQ(why.find("chvoxcfg: CHVOX.CFG"), 0u) << why;
    EXPECT_NE(why.find(c.reason != nullptr ? c.reason : std::strerror(c.fault.error)), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), why.size() - 1) << why;
  }

  const std::optional<std::vector<uint8_t>> after = FileBytes(kSettingsFileName);
  switch (c.after) {
    case After::kAbsent:
      EXPECT_EQ(Entries("."), std::vector<std::string>{});
      break;
    case After::kOld:
      EXPECT_EQ(after, old);
      break;
    case After::kFirstRun:
      EXPECT_EQ(after, AsVector(test::FirstRunBytes()));
      break;
    case After::kNew:
      EXPECT_EQ(after, saved);
      break;
    case After::kTorn:
      EXPECT_NE(after, old);
      EXPECT_NE(after, saved);
      break;
    case After::kNoRecord:
      EXPECT_EQ(after, std::nullopt);
      break;
  }
  steps.check({c, exit, device, record, after, owner, inode});
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SettingsFaultTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// Fills a file system until not one more byte fits.
void FillUp(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error(std::string("cannot create the filler: ") + std::strerror(errno));
  std::vector<char> chunk(64 * 1024, 'x');
  for (size_t size = chunk.size(); size > 0;) {
    const ssize_t n = write(fd, chunk.data(), size);
    if (n < 0 && errno == ENOSPC) {
      size /= 2;
    } else if (n < 0) {
      throw std::runtime_error(std::string("filling failed: ") + std::strerror(errno));
    }
  }
  close(fd);
}

// A save onto a really full disk: a small tmpfs over the scratch directory, in
// a mount namespace of the child's own so nothing outlives the test.
TEST(SettingsFullDiskTest, ASaveOntoAFullDiskFailsWith101AndKeepsTheOldFile) {
  const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
  const std::string where = scratch.path().string();
  const test::ChildResult child = test::RunInChild([&] {
    if (unshare(CLONE_NEWNS) != 0)
      throw test::SkipInChild(std::string("cannot make a mount namespace (needs root): ") + std::strerror(errno));
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      throw test::SkipInChild(std::string("cannot make mounts private: ") + std::strerror(errno));
    if (mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") != 0)
      throw test::SkipInChild(std::string("cannot mount a small tmpfs: ") + std::strerror(errno));
    if (chdir(where.c_str()) != 0) throw std::runtime_error("cannot enter the tmpfs");

    PosixFileSystem files;
    PosixStorage storage(files);
    ScriptedDevice device;
    Console console(device);
    SettingsRecord record;
    LoadSettings(console, storage, kSettingsFileName, record);  // the first run writes the old file
    FillUp("filler");
    std::vector<std::string> fields;
    test::AppendExit(fields, test::Attempt([&] { SaveSettings(storage, SampleRecord(2)); }));
    const std::optional<std::vector<uint8_t>> bytes = FileBytes(kSettingsFileName);
    fields.push_back(bytes ? std::string(bytes->begin(), bytes->end()) : "missing");
    for (const std::string& name : Entries(".")) fields.push_back(name);
    return fields;
  });
  if (child.skipReason) GTEST_SKIP() << *child.skipReason;
  ASSERT_EQ(child.failure, "");
  ASSERT_GE(child.fields.size(), 4u);
  EXPECT_EQ(child.fields[0], "101");
  EXPECT_EQ(child.fields[1], "Runtime error 101 at SaveSettings.write.\n");
  EXPECT_NE(child.fields[2].find(std::strerror(ENOSPC)), std::string::npos) << child.fields[2];
  const RecordBytes firstRun = test::FirstRunBytes();
  EXPECT_EQ(child.fields[3], std::string(firstRun.begin(), firstRun.end()));
  EXPECT_EQ(std::vector<std::string>(child.fields.begin() + 4, child.fields.end()),
            (std::vector<std::string>{kSettingsFileName, "filler"}));
}

}  // namespace
}  // namespace chvox
