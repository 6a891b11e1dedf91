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
};
// What CHVOX.CFG holds afterwards. kTorn: part new, part old, which only a
// file system that stops a one-sector write part-way could bring about.
enum class After { kAbsent, kOld, kFirstRun, kNew, kTorn };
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
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

constexpr auto kFirstRun = Scenario::kFirstRun;
constexpr auto kExisting = Scenario::kExisting;
constexpr auto kSave = Scenario::kSave;
constexpr auto kKept = Scenario::kSaveKept;
constexpr auto kLinked = Scenario::kSaveLinked;
constexpr auto kInPlace = Path::kInPlace;
constexpr auto kReplaced = Path::kReplaced;
constexpr test::Traits kNoUnnamedFiles{false};

// Calls are counted per kind within one operation. LoadSettings of an existing
// file: open, (stat), read, close. First run: open (fails: no file), stat,
// create (O_TMPFILE), write, link to the name, close, open again, read, close.
// SaveSettings: open of the directory, readlink of the name, open of the file
// for reading and writing and its stat, its lock, the directory's listing (for
// leftovers), the read of the record, create (O_TMPFILE), write, owner;
// the old file's attributes listed and read, the new copy's listed, each set;
// mode, the copy's stat and attributes read back; sync, link, rename, close;
// open, sync and close of the directory; then the close of the unwritten old
// file. In place (two links): the same up to the listing, then pwrite,
// ftruncate, sync and close of the file.
const FaultCase kCases[] = {
    {"FirstRunCreateAccess", kFirstRun, {CallKind::kCreate, 1, EACCES}, 5, "LoadSettings.create", After::kAbsent},
    {"FirstRunCreateFull", kFirstRun, {CallKind::kCreate, 1, ENOSPC}, 101, "LoadSettings.create", After::kAbsent},
    {"FirstRunCreateTooMany", kFirstRun, {CallKind::kCreate, 1, EMFILE}, 4, "LoadSettings.create", After::kAbsent},
    {"FirstRunCreateGone", kFirstRun, {CallKind::kCreate, 1, ENOENT}, 2, "LoadSettings.create", After::kAbsent},
    {"FirstRunWriteFull", kFirstRun, {CallKind::kWrite, 1, ENOSPC}, 101, "LoadSettings.write", After::kAbsent},
    {"FirstRunWriteQuota", kFirstRun, {CallKind::kWrite, 1, EDQUOT}, 101, "LoadSettings.write", After::kAbsent},
    {"FirstRunWriteTooBig", kFirstRun, {CallKind::kWrite, 1, EFBIG}, 101, "LoadSettings.write", After::kAbsent},
    {"FirstRunShortWriteThenIo", kFirstRun, {CallKind::kShortWrite, 1, EIO}, 101, "LoadSettings.write", After::kAbsent},
    {"FirstRunShortWriteOnly", kFirstRun, {CallKind::kShortWrite, 1, 0}, 0, "", After::kFirstRun},
    {"FirstRunCloseIo", kFirstRun, {CallKind::kClose, 1, EIO}, 101, "LoadSettings.closeNew", After::kAbsent},
    {"FirstRunReopenTooMany", kFirstRun, {CallKind::kOpen, 2, EMFILE}, 4, "LoadSettings.reopen", After::kAbsent},
    {"FirstRunReadIo", kFirstRun, {CallKind::kRead, 1, EIO}, 0, "", After::kFirstRun, true},
    {"FirstRunFinalCloseIo", kFirstRun, {CallKind::kClose, 2, EIO}, 101, "LoadSettings.close", After::kFirstRun},

    {"ExistingOpenAccess", kExisting, {CallKind::kOpen, 1, EACCES}, 5, "LoadSettings.open", After::kOld},
    {"ExistingOpenIo", kExisting, {CallKind::kOpen, 1, EIO}, 100, "LoadSettings.open", After::kOld},
    {"ExistingOpenTooMany", kExisting, {CallKind::kOpen, 1, ENFILE}, 4, "LoadSettings.open", After::kOld},
    {"ExistingReadIo", kExisting, {CallKind::kRead, 1, EIO}, 0, "", After::kOld, true},
    {"ExistingCloseIo", kExisting, {CallKind::kClose, 1, EIO}, 101, "LoadSettings.close", After::kOld},

    // Finding the file.
    {"SaveDirectoryAccess", kSave, {CallKind::kOpen, 1, EACCES}, 5, "SaveSettings.resolve", After::kOld},
    {"SaveResolveAccess", kSave, {CallKind::kReadLink, 1, EACCES}, 5, "SaveSettings.resolve", After::kOld},
    {"SaveResolveLoop", kSave, {CallKind::kReadLink, 1, ELOOP}, 3, "SaveSettings.resolve", After::kOld},
    {"SaveCheckAccess", kSave, {CallKind::kOpen, 2, EACCES}, 5, "SaveSettings.check", After::kOld},
    {"SaveCheckReadOnlyDisk", kSave, {CallKind::kOpen, 2, EROFS}, 5, "SaveSettings.check", After::kOld},
    {"SaveCheckBusy", kSave, {CallKind::kOpen, 2, ETXTBSY}, 5, "SaveSettings.check", After::kOld},
    {"SaveStatIo", kSave, {CallKind::kStat, 1, EIO}, 100, "SaveSettings.stat", After::kOld},
    {"SaveUnlistableDirectory", kSave, {CallKind::kList, 1, EACCES}, 0, "", After::kNew},
    // The file as it is at the save, read under the lock: a read that fails
    // leaves nothing to merge with, so nothing is written.
    {"SaveReadIo", kSave, {CallKind::kRead, 1, EIO}, 100, "SaveSettings.read", After::kOld},

    // The new copy: made, written, flushed, named, renamed.
    {"SaveCreateFull", kSave, {CallKind::kCreate, 1, ENOSPC}, 101, "SaveSettings.create", After::kOld},
    {"SaveCreateTooMany", kSave, {CallKind::kCreate, 1, EMFILE}, 4, "SaveSettings.create", After::kOld},
    {"SaveWriteFull", kSave, {CallKind::kWrite, 1, ENOSPC}, 101, "SaveSettings.write", After::kOld},
    {"SaveWriteQuota", kSave, {CallKind::kWrite, 1, EDQUOT}, 101, "SaveSettings.write", After::kOld},
    {"SaveWriteTooBig", kSave, {CallKind::kWrite, 1, EFBIG}, 101, "SaveSettings.write", After::kOld},
    {"SaveWriteIo", kSave, {CallKind::kWrite, 1, EIO}, 101, "SaveSettings.write", After::kOld},
    {"SaveShortWriteThenFull", kSave, {CallKind::kShortWrite, 1, ENOSPC}, 101, "SaveSettings.write", After::kOld},
    {"SaveShortWriteOnly", kSave, {CallKind::kShortWrite, 1, 0}, 0, "", After::kNew},
    {"SaveOwnerIo", kSave, {CallKind::kChangeOwner, 1, EIO}, 101, "SaveSettings.owner", After::kOld},
    {"SaveModeIo", kSave, {CallKind::kChangeMode, 1, EIO}, 101, "SaveSettings.mode", After::kOld},
    {"SaveReadBackStatIo", kSave, {CallKind::kStat, 2, EIO}, 100, "SaveSettings.stat", After::kOld},
    {"SaveSyncIo", kSave, {CallKind::kSync, 1, EIO}, 101, "SaveSettings.sync", After::kOld},
    {"SaveSyncFull", kSave, {CallKind::kSync, 1, ENOSPC}, 101, "SaveSettings.sync", After::kOld},
    {"SaveLinkFull", kSave, {CallKind::kLink, 1, ENOSPC}, 101, "SaveSettings.link", After::kOld},
    // Closed after the rename: the new record is in place and flushed.
    {"SaveCloseIo", kSave, {CallKind::kClose, 1, EIO}, 101, "SaveSettings.close", After::kNew},
    {"SaveRenameIo", kSave, {CallKind::kRename, 1, EIO}, 101, "SaveSettings.rename", After::kOld},
    {"SaveRenameFull", kSave, {CallKind::kRename, 1, ENOSPC}, 101, "SaveSettings.rename", After::kOld},
    {"SaveDirectoryUnreadable", kSave, {CallKind::kOpen, 3, EACCES}, 0, "", After::kNew},
    {"SaveDirectorySyncUnsupported", kSave, {CallKind::kSync, 2, EINVAL}, 0, "", After::kNew},
    // The new record is in place, but whether it reached the disk is unknown.
    {"SaveDirectorySyncIo", kSave, {CallKind::kSync, 2, EIO}, 101, "SaveSettings.syncDir", After::kNew},
    {"SaveUnwrittenCloseIo", kSave, {CallKind::kClose, 3, EIO}, 0, "", After::kNew},

    // A copy that cannot be made alike, or renamed, sends the save in place.
    {"SaveCreateAccess", kSave, {CallKind::kCreate, 1, EACCES}, 0, "", After::kNew, false, kInPlace},
    {"SaveCreateReadOnlyDirectory", kSave, {CallKind::kCreate, 1, EROFS}, 0, "", After::kNew, false, kInPlace},
    {"SaveOwnerNotPermitted", kSave, {CallKind::kChangeOwner, 1, EPERM}, 0, "", After::kNew, false, kInPlace},
    {"SaveOwnerUnmapped", kSave, {CallKind::kChangeOwner, 1, EINVAL}, 0, "", After::kNew, false, kInPlace},
    {"SaveModeNotPermitted", kSave, {CallKind::kChangeMode, 1, EPERM}, 0, "", After::kNew, false, kInPlace},
    // A mode change that reports success and changes nothing: the copy reads
    // back with its first mode, 0600, so it is not alike.
    {"SaveModeIgnored", kSave, {CallKind::kChangeMode, 1, 0}, 0, "", After::kNew, false, kInPlace},
    {"SaveLinkWithoutProc", kSave, {CallKind::kLink, 1, ENOENT}, 0, "", After::kNew, false, kInPlace},
    {"SaveRenameBindMounted", kSave, {CallKind::kRename, 1, EBUSY}, 0, "", After::kNew, false, kInPlace},
    {"SaveRenameStickyDirectory", kSave, {CallKind::kRename, 1, EPERM}, 0, "", After::kNew, false, kInPlace},
    {"SaveRenameCrossDevice", kSave, {CallKind::kRename, 1, EXDEV}, 0, "", After::kNew, false, kInPlace},

    // The old file's extended attribute goes with the copy, or the save goes in place.
    {"SaveKeptAttributeCopied", kKept, {CallKind::kSync, 2, EINVAL}, 0, "", After::kNew},
    {"SaveKeptListIo", kKept, {CallKind::kListAttributes, 1, EIO}, 101, "SaveSettings.attributes", After::kOld},
    {"SaveKeptGetIo", kKept, {CallKind::kGetAttribute, 1, EIO}, 101, "SaveSettings.attributes", After::kOld},
    {"SaveKeptSetIo", kKept, {CallKind::kSetAttribute, 1, EIO}, 101, "SaveSettings.attributes", After::kOld},
    {"SaveKeptUnreadable", kKept, {CallKind::kGetAttribute, 1, EACCES}, 0, "", After::kNew, false, kInPlace},
    {"SaveKeptSetNotPermitted", kKept, {CallKind::kSetAttribute, 1, EPERM}, 0, "", After::kNew, false, kInPlace},
    {"SaveKeptSetUnsupported", kKept, {CallKind::kSetAttribute, 1, ENOTSUP}, 0, "", After::kNew, false, kInPlace},
    // The copy reads back without the attribute: not alike.
    {"SaveKeptMissingOnReadBack", kKept, {CallKind::kGetAttribute, 2, ENODATA}, 0, "", After::kNew, false, kInPlace},

    // A file system without O_TMPFILE: a named copy, removed on every failure.
    {"SaveNamedCopy", kSave, {CallKind::kSync, 2, EINVAL}, 0, "", After::kNew, false, kReplaced, kNoUnnamedFiles},
    {"SaveNamedWriteFull",
     kSave,
     {CallKind::kWrite, 1, ENOSPC},
     101,
     "SaveSettings.write",
     After::kOld,
     false,
     kReplaced,
     kNoUnnamedFiles},
    {"SaveNamedSyncIo",
     kSave,
     {CallKind::kSync, 1, EIO},
     101,
     "SaveSettings.sync",
     After::kOld,
     false,
     kReplaced,
     kNoUnnamedFiles},
    {"SaveNamedCreateAccess",
     kSave,
     {CallKind::kCreate, 1, EACCES},
     0,
     "",
     After::kNew,
     false,
     kInPlace,
     kNoUnnamedFiles},
    {"SaveNamedRenameBusy", kSave, {CallKind::kRename, 1, EBUSY}, 0, "", After::kNew, false, kInPlace, kNoUnnamedFiles},

    // In place: one write at offset 0, cut to the record, flushed, closed.
    {"SaveInPlaceWriteFull", kLinked, {CallKind::kWrite, 1, ENOSPC}, 101, "SaveSettings.overwrite", After::kOld},
    {"SaveInPlaceWriteIo", kLinked, {CallKind::kWrite, 1, EIO}, 101, "SaveSettings.overwrite", After::kOld},
    {"SaveInPlaceShortWriteOnly", kLinked, {CallKind::kShortWrite, 1, 0}, 0, "", After::kNew, false, kInPlace},
    {"SaveInPlaceShortWriteThenIo",
     kLinked,
     {CallKind::kShortWrite, 1, EIO},
     101,
     "SaveSettings.overwrite",
     After::kTorn},
    {"SaveInPlaceTruncateIo", kLinked, {CallKind::kTruncate, 1, EIO}, 101, "SaveSettings.truncate", After::kNew},
    {"SaveInPlaceSyncIo", kLinked, {CallKind::kSync, 1, EIO}, 101, "SaveSettings.sync", After::kNew},
    {"SaveInPlaceCloseIo", kLinked, {CallKind::kClose, 1, EIO}, 101, "SaveSettings.close", After::kNew},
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

bool IsSave(Scenario scenario) { return scenario == kSave || scenario == kKept || scenario == kLinked; }

TEST_P(SettingsFaultTest, FailsWithItsLineAndLosesNothing) {
  const FaultCase& c = GetParam();
  const std::vector<uint8_t> old = AsVector(EncodeRecord(SampleRecord(1)));
  const std::vector<uint8_t> saved = AsVector(EncodeRecord(SampleRecord(2)));
  if (c.scenario != kFirstRun) test::WriteFileBytes(kSettingsFileName, old);
  // The old file belongs to a group a new file would not get, so a save that
  // loses the file's group shows.
  struct stat owner {};
  if (IsSave(c.scenario)) {
    if (const std::optional<gid_t> group = OtherGroup()) {
      ASSERT_EQ(chown(kSettingsFileName, static_cast<uid_t>(-1), *group), 0) << std::strerror(errno);
    }
    ASSERT_EQ(stat(kSettingsFileName, &owner), 0);
  }
  if (c.scenario == kKept &&
      setxattr(kSettingsFileName, kAttribute, kAttributeValue.data(), kAttributeValue.size(), 0) != 0)
    GTEST_SKIP() << "the scratch directory's file system takes no user attributes: " << std::strerror(errno);
  if (c.scenario == kLinked) {
    ASSERT_EQ(link(kSettingsFileName, kSecondName), 0);
  }
  const ino_t inode = InodeOf(kSettingsFileName);

  test::FaultyFileSystem files(c.fault, c.traits);
  ScriptedDevice device;
  Console console(device);
  SettingsRecord record = SampleRecord(7);
  const std::optional<ProgramExit> exit = test::Attempt([&] {
    if (IsSave(c.scenario)) {
      SaveSettings(files, SampleRecord(2));
    } else {
      LoadSettings(console, files, record);
    }
  });
  ASSERT_TRUE(files.Fired()) << "the planned failure never happened";

  if (c.status == 0) {
    EXPECT_FALSE(exit.has_value()) << exit->standardOutput;
  } else {
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, c.status);
    EXPECT_EQ(exit->standardOutput, RuntimeErrorLine(c.status, c.step));
    const std::string& why = exit->standardError;
    EXPECT_EQ(why.find("chvoxcfg: CHVOX.CFG"), 0u) << why;
    EXPECT_NE(why.find(std::strerror(c.fault.error)), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), why.size() - 1) << why;
  }

  if (!IsSave(c.scenario)) {
    EXPECT_EQ(device.BeepCount(), c.beep ? 1 : 0);
    if (c.beep) {
      EXPECT_EQ(EncodeRecord(record), test::RecoveryBytes());
    }
    if (!c.beep && !exit) {
      EXPECT_EQ(EncodeRecord(record), c.scenario == kFirstRun ? test::FirstRunBytes() : EncodeRecord(SampleRecord(1)));
    }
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
  }
  // The old file stays itself unless it was replaced: by a save that
  // completed (or whose last flush failed), on the path the row names.
  const bool replaced = c.after == After::kNew && c.path == kReplaced && c.scenario != kLinked;
  if (IsSave(c.scenario)) {
    EXPECT_EQ(InodeOf(kSettingsFileName) == inode, !replaced) << "replaced: " << replaced;
  }
  if (c.scenario == kKept) {
    EXPECT_EQ(AttributeOf(kSettingsFileName), kAttributeValue);
  }
  if (c.scenario == kLinked) {
    EXPECT_EQ(FileBytes(kSecondName), after);
    EXPECT_EQ(Entries("."), (std::vector<std::string>{kSecondName, kSettingsFileName}));
  } else if (c.after != After::kAbsent) {
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
  }
  // Whether the save completed or not, the file keeps its owner and group.
  if (IsSave(c.scenario)) {
    struct stat now {};
    ASSERT_EQ(stat(kSettingsFileName, &now), 0);
    EXPECT_EQ(now.st_uid, owner.st_uid) << "the file's owner changed";
    EXPECT_EQ(now.st_gid, owner.st_gid) << "the file's group changed";
  }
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
    ScriptedDevice device;
    Console console(device);
    SettingsRecord record;
    LoadSettings(console, files, record);  // the first run writes the old file
    FillUp("filler");
    std::vector<std::string> fields;
    test::AppendExit(fields, test::Attempt([&] { SaveSettings(files, SampleRecord(2)); }));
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
