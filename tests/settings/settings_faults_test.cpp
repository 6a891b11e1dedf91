// Every file operation of the store failing in turn, and a disk that is full
// for real: each failure gives its fatal line and loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/scripted_device.h"
#include "settings/child_process.h"
#include "settings/faulty_file_system.h"
#include "settings/record_fixture.h"
#include "settings/settings_store.h"
#include "settings/store_fixtures.h"

namespace chvox {
namespace {

using test::AsVector;
using test::CallKind;
using test::Entries;
using test::FileBytes;
using test::SampleRecord;

enum class Scenario {
  kFirstRun,  // LoadSettings with no file
  kExisting,  // LoadSettings of a file holding SampleRecord(1)
  kSave,      // SaveSettings of SampleRecord(2) over a file holding SampleRecord(1)
};
// What CHVOX.CFG holds afterwards.
enum class After { kAbsent, kOld, kFirstRun, kNew };

struct FaultCase {
  const char* name;
  Scenario scenario;
  test::Fault fault;
  int status;        // 0: the operation completes
  const char* step;  // of the "Runtime error" line
  After after;
  bool beep = false;  // and the recovery defaults
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

constexpr auto kFirstRun = Scenario::kFirstRun;
constexpr auto kExisting = Scenario::kExisting;
constexpr auto kSave = Scenario::kSave;

// Calls are counted per kind within one operation. LoadSettings of an existing
// file: open, (stat), read, close. First run: open (fails: no file), create,
// write, close, open again, read, close. SaveSettings: resolve, stat, open and
// close of the unwritten probe, create (mkstemp), write, owner, mode, sync,
// close, rename, open, sync and close of the directory.
const FaultCase kCases[] = {
    {"FirstRunCreateAccess", kFirstRun, {CallKind::kCreate, 1, EACCES}, 5, "LoadSettings.create", After::kAbsent},
    {"FirstRunCreateFull", kFirstRun, {CallKind::kCreate, 1, ENOSPC}, 101, "LoadSettings.create", After::kAbsent},
    {"FirstRunCreateTooMany", kFirstRun, {CallKind::kCreate, 1, EMFILE}, 4, "LoadSettings.create", After::kAbsent},
    {"FirstRunCreateGone", kFirstRun, {CallKind::kCreate, 1, ENOENT}, 2, "LoadSettings.create", After::kAbsent},
    {"FirstRunWriteFull", kFirstRun, {CallKind::kWrite, 1, ENOSPC}, 101, "LoadSettings.write", After::kAbsent},
    {"FirstRunWriteQuota", kFirstRun, {CallKind::kWrite, 1, EDQUOT}, 101, "LoadSettings.write", After::kAbsent},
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

    {"SaveResolveAccess", kSave, {CallKind::kResolve, 1, EACCES}, 5, "SaveSettings.resolve", After::kOld},
    {"SaveResolveLoop", kSave, {CallKind::kResolve, 1, ELOOP}, 3, "SaveSettings.resolve", After::kOld},
    {"SaveStatIo", kSave, {CallKind::kStat, 1, EIO}, 100, "SaveSettings.stat", After::kOld},
    {"SaveCheckAccess", kSave, {CallKind::kOpen, 1, EACCES}, 5, "SaveSettings.check", After::kOld},
    {"SaveCheckReadOnlyDisk", kSave, {CallKind::kOpen, 1, EROFS}, 5, "SaveSettings.check", After::kOld},
    {"SaveCheckBusy", kSave, {CallKind::kOpen, 1, ETXTBSY}, 5, "SaveSettings.check", After::kOld},
    {"SaveProbeCloseIo", kSave, {CallKind::kClose, 1, EIO}, 0, "", After::kNew},
    {"SaveCreateAccess", kSave, {CallKind::kCreate, 1, EACCES}, 5, "SaveSettings.create", After::kOld},
    {"SaveCreateFull", kSave, {CallKind::kCreate, 1, ENOSPC}, 101, "SaveSettings.create", After::kOld},
    {"SaveCreateTooMany", kSave, {CallKind::kCreate, 1, EMFILE}, 4, "SaveSettings.create", After::kOld},
    {"SaveOwnerNotPermitted", kSave, {CallKind::kChangeOwner, 1, EPERM}, 0, "", After::kNew},
    {"SaveOwnerIo", kSave, {CallKind::kChangeOwner, 1, EIO}, 101, "SaveSettings.owner", After::kOld},
    {"SaveModeIo", kSave, {CallKind::kChangeMode, 1, EIO}, 101, "SaveSettings.mode", After::kOld},
    {"SaveWriteFull", kSave, {CallKind::kWrite, 1, ENOSPC}, 101, "SaveSettings.write", After::kOld},
    {"SaveWriteQuota", kSave, {CallKind::kWrite, 1, EDQUOT}, 101, "SaveSettings.write", After::kOld},
    {"SaveWriteTooBig", kSave, {CallKind::kWrite, 1, EFBIG}, 101, "SaveSettings.write", After::kOld},
    {"SaveWriteIo", kSave, {CallKind::kWrite, 1, EIO}, 101, "SaveSettings.write", After::kOld},
    {"SaveShortWriteThenFull", kSave, {CallKind::kShortWrite, 1, ENOSPC}, 101, "SaveSettings.write", After::kOld},
    {"SaveShortWriteOnly", kSave, {CallKind::kShortWrite, 1, 0}, 0, "", After::kNew},
    {"SaveSyncIo", kSave, {CallKind::kSync, 1, EIO}, 101, "SaveSettings.sync", After::kOld},
    {"SaveSyncFull", kSave, {CallKind::kSync, 1, ENOSPC}, 101, "SaveSettings.sync", After::kOld},
    {"SaveCloseIo", kSave, {CallKind::kClose, 2, EIO}, 101, "SaveSettings.close", After::kOld},
    {"SaveRenameIo", kSave, {CallKind::kRename, 1, EIO}, 101, "SaveSettings.rename", After::kOld},
    {"SaveRenameFull", kSave, {CallKind::kRename, 1, ENOSPC}, 101, "SaveSettings.rename", After::kOld},
    {"SaveDirectoryUnreadable", kSave, {CallKind::kOpen, 2, EACCES}, 0, "", After::kNew},
    {"SaveDirectorySyncUnsupported", kSave, {CallKind::kSync, 2, EINVAL}, 0, "", After::kNew},
    // The new record is in place, but whether it reached the disk is unknown.
    {"SaveDirectorySyncIo", kSave, {CallKind::kSync, 2, EIO}, 101, "SaveSettings.syncDir", After::kNew},
};

std::string RuntimeErrorLine(int status, const std::string& step) {
  char number[4];
  std::snprintf(number, sizeof number, "%03d", status);
  return std::string("Runtime error ") + number + " at " + step + ".\n";
}

class SettingsFaultTest : public testing::TestWithParam<FaultCase> {
 protected:
  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
};

TEST_P(SettingsFaultTest, FailsWithItsLineAndLosesNothing) {
  const FaultCase& c = GetParam();
  const std::vector<uint8_t> old = AsVector(EncodeRecord(SampleRecord(1)));
  if (c.scenario != kFirstRun) test::WriteFileBytes(kSettingsFileName, old);

  test::FaultyFileSystem files(c.fault);
  ScriptedDevice device;
  Console console(device);
  SettingsRecord record = SampleRecord(7);
  const std::optional<ProgramExit> exit = test::Attempt([&] {
    if (c.scenario == kSave) {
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

  if (c.scenario != kSave) {
    EXPECT_EQ(device.BeepCount(), c.beep ? 1 : 0);
    if (c.beep) {
      EXPECT_EQ(EncodeRecord(record), test::RecoveryBytes());
    }
    if (!c.beep && !exit) {
      EXPECT_EQ(EncodeRecord(record), c.scenario == kFirstRun ? test::FirstRunBytes() : EncodeRecord(SampleRecord(1)));
    }
  }

  switch (c.after) {
    case After::kAbsent:
      EXPECT_EQ(Entries("."), std::vector<std::string>{});
      break;
    case After::kOld:
      EXPECT_EQ(FileBytes(kSettingsFileName), old);
      break;
    case After::kFirstRun:
      EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(test::FirstRunBytes()));
      break;
    case After::kNew:
      EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(2))));
      break;
  }
  if (c.after != After::kAbsent) {
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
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
