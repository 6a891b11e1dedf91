#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "posix/posix_file_system.h"
#include "settings/child_process.h"
#include "settings/faulty_file_system.h"
#include "settings/posix/posix_storage.h"
#include "settings/record_fixture.h"
#include "settings/store_fixtures.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

namespace fs = std::filesystem;
using test::AsVector;
using test::Attempt;
using test::Entries;
using test::FileBytes;
using test::SampleRecord;
using test::WriteFileBytes;

mode_t ModeOf(const char* path) {
  struct stat info {};
  EXPECT_EQ(stat(path, &info), 0) << path;
  return info.st_mode & 07777;
}

class UmaskGuard {
 public:
  explicit UmaskGuard(mode_t mask) : previous_(umask(mask)) {}
  ~UmaskGuard() { umask(previous_); }

 private:
  mode_t previous_;
};

class SettingsStoreTest : public testing::Test {
 protected:
  void Load() { LoadSettings(console_, storage_, kSettingsFileName, record_); }

  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
  ScriptedDevice device_;
  Console console_{device_};
  PosixFileSystem files_;
  PosixStorage storage_{files_};
  SettingsRecord record_ = SampleRecord(9);
};

TEST_F(SettingsStoreTest, FirstRunCreatesTheFileWithTheFirstRunDefaults) {
  const UmaskGuard mask(022);
  console_.WriteText("left over");
  Load();
  SettingsRecord firstRun;
  ApplyFirstRunDefaults(firstRun);
  EXPECT_EQ(record_, firstRun);
  EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(test::FirstRunBytes()));
  EXPECT_EQ(ModeOf(kSettingsFileName), 0644u);
  EXPECT_EQ(device_.BeepCount(), 0);
  EXPECT_EQ(console_.At(1, 1).ch, ' ');  // the screen is cleared first
}

TEST_F(SettingsStoreTest, ACompleteRecordIsReadAsStored) {
  const std::vector<uint8_t> stored = AsVector(EncodeRecord(SampleRecord(1)));
  WriteFileBytes(kSettingsFileName, stored);
  Load();
  EXPECT_EQ(record_, SampleRecord(1));
  EXPECT_EQ(device_.BeepCount(), 0);
  EXPECT_EQ(FileBytes(kSettingsFileName), stored);
}

TEST_F(SettingsStoreTest, AnEmptyOrShortFileBeepsAndGivesTheRecoveryDefaultsWithoutRewriting) {
  for (const size_t size : {size_t{0}, size_t{1}, kRecordSize - 1}) {
    SCOPED_TRACE(size);
    const RecordBytes full = EncodeRecord(SampleRecord(1));
    const std::vector<uint8_t> stored(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    WriteFileBytes(kSettingsFileName, stored);
    device_.ClearEvents();
    Load();
    EXPECT_EQ(device_.BeepCount(), 1);
    EXPECT_EQ(EncodeRecord(record_), test::RecoveryBytes());
    EXPECT_EQ(FileBytes(kSettingsFileName), stored);
  }
}

TEST_F(SettingsStoreTest, ALongerFileGivesItsFirstRecordAndIsSavedAsExactlyOne) {
  std::vector<uint8_t> stored = AsVector(EncodeRecord(SampleRecord(1)));
  stored.insert(stored.end(), 1000, 0xAA);
  WriteFileBytes(kSettingsFileName, stored);
  Load();
  EXPECT_EQ(record_, SampleRecord(1));
  EXPECT_EQ(device_.BeepCount(), 0);
  EXPECT_EQ(FileBytes(kSettingsFileName), stored);

  SaveSettings(storage_, SampleRecord(2));
  EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(2))));
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

// The record is written whether or not anything changed: unchanged settings
// from a longer file still leave exactly one record, in a new file.
TEST_F(SettingsStoreTest, AnUnchangedRecordIsStillWritten) {
  std::vector<uint8_t> stored = AsVector(EncodeRecord(SampleRecord(1)));
  stored.push_back(0x55);
  WriteFileBytes(kSettingsFileName, stored);
  Load();
  struct stat before {};
  ASSERT_EQ(stat(kSettingsFileName, &before), 0);
  SaveSettings(storage_, record_);
  struct stat after {};
  ASSERT_EQ(stat(kSettingsFileName, &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(1))));
}

TEST_F(SettingsStoreTest, ADirectoryNamedLikeTheFileIsFatalAndStaysADirectory) {
  ASSERT_TRUE(fs::create_directory(kSettingsFileName));
  const std::optional<ProgramExit> load = Attempt([&] { Load(); });
  ASSERT_TRUE(load.has_value());
  EXPECT_EQ(load->status, 5);
  EXPECT_EQ(load->standardOutput, "Runtime error 005 at LoadSettings.open.\n");
  EXPECT_NE(load->standardError.find("CHVOX.CFG"), std::string::npos) << load->standardError;
  EXPECT_NE(load->standardError.find("Is a directory"), std::string::npos) << load->standardError;

  const std::optional<ProgramExit> save = Attempt([&] { SaveSettings(storage_, SampleRecord(2)); });
  ASSERT_TRUE(save.has_value());
  EXPECT_EQ(save->status, 5);
  EXPECT_EQ(save->standardOutput, "Runtime error 005 at SaveSettings.check.\n");
  EXPECT_TRUE(fs::is_directory(kSettingsFileName));
  EXPECT_TRUE(fs::is_empty(kSettingsFileName));
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

// Root may write anything, so the user who may not runs in a child. The user
// owns the file and its directory; only the file's mode stands in the way.
class ProtectedFileTest : public SettingsStoreTest {
 protected:
  // Status, output and error of LoadSettings, then of SaveSettings, as that user.
  test::ChildResult RunAsOrdinaryUser(mode_t mode, bool save) {
    WriteFileBytes(kSettingsFileName, stored_);
    EXPECT_EQ(chmod(kSettingsFileName, mode), 0);
    if (geteuid() == 0) {
      const struct passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr) return {"running as root with no user \"nobody\" to drop privileges to", "", {}};
      EXPECT_EQ(chown(".", nobody->pw_uid, nobody->pw_gid), 0);
      EXPECT_EQ(chown(kSettingsFileName, nobody->pw_uid, nobody->pw_gid), 0);
    }
    return test::RunInChild([save] {
      test::BecomeNobody();
      ScriptedDevice device;
      Console console(device);
      PosixFileSystem files;
      PosixStorage storage(files);
      SettingsRecord record;
      std::vector<std::string> fields;
      test::AppendExit(fields, Attempt([&] { LoadSettings(console, storage, kSettingsFileName, record); }));
      if (save) test::AppendExit(fields, Attempt([&] { SaveSettings(storage, SampleRecord(2)); }));
      return fields;
    });
  }

  // The three fields of one refused operation, from `first` on.
  static void ExpectAccessDenied(const std::vector<std::string>& fields, size_t first, const std::string& step) {
    EXPECT_EQ(fields.at(first), "5");
    EXPECT_EQ(fields.at(first + 1), "Runtime error 005 at " + step + ".\n");
    EXPECT_NE(fields.at(first + 2).find("CHVOX.CFG"), std::string::npos) << fields.at(first + 2);
    EXPECT_NE(fields.at(first + 2).find("Permission denied"), std::string::npos) << fields.at(first + 2);
  }

  const std::vector<uint8_t> stored_ = AsVector(EncodeRecord(SampleRecord(1)));
};

TEST_F(ProtectedFileTest, AReadOnlyFileIsNeitherCreatedOverNorReplaced) {
  const test::ChildResult child = RunAsOrdinaryUser(0444, true);
  if (child.skipReason) GTEST_SKIP() << *child.skipReason;
  ASSERT_EQ(child.failure, "");
  ASSERT_EQ(child.fields.size(), 6u);
  ExpectAccessDenied(child.fields, 0, "LoadSettings.open");
  ExpectAccessDenied(child.fields, 3, "SaveSettings.check");
  EXPECT_EQ(FileBytes(kSettingsFileName), stored_);
  EXPECT_EQ(ModeOf(kSettingsFileName), 0444u);
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

// A file that opens for writing but not for reading: creating it anew would
// truncate it. The start fails instead and the file stays as it was.
TEST_F(ProtectedFileTest, AWriteOnlyFileIsNotTruncatedAtStart) {
  const test::ChildResult child = RunAsOrdinaryUser(0222, false);
  if (child.skipReason) GTEST_SKIP() << *child.skipReason;
  ASSERT_EQ(child.failure, "");
  ASSERT_EQ(child.fields.size(), 3u);
  ExpectAccessDenied(child.fields, 0, "LoadSettings.open");
  ASSERT_EQ(chmod(kSettingsFileName, 0644), 0);
  EXPECT_EQ(FileBytes(kSettingsFileName), stored_);
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsStoreTest, ASymbolicLinkStaysALinkAndItsTargetGetsTheRecord) {
  ASSERT_TRUE(fs::create_directory("real"));
  WriteFileBytes("real/settings.cfg", AsVector(EncodeRecord(SampleRecord(1))));
  fs::create_symlink("real/settings.cfg", kSettingsFileName);
  Load();
  EXPECT_EQ(record_, SampleRecord(1));

  SaveSettings(storage_, SampleRecord(2));
  EXPECT_TRUE(fs::is_symlink(kSettingsFileName));
  EXPECT_EQ(fs::read_symlink(kSettingsFileName), "real/settings.cfg");
  EXPECT_EQ(FileBytes("real/settings.cfg"), AsVector(EncodeRecord(SampleRecord(2))));
  EXPECT_EQ(Entries("."), (std::vector<std::string>{kSettingsFileName, "real"}));
  EXPECT_EQ(Entries("real"), std::vector<std::string>{"settings.cfg"});
}

// Exclusive creation does not follow the link, so the start fails and says why.
TEST_F(SettingsStoreTest, ALinkToAMissingFileIsFatalAtStartAndStaysALink) {
  fs::create_symlink("elsewhere.cfg", kSettingsFileName);
  const std::optional<ProgramExit> load = Attempt([&] { Load(); });
  ASSERT_TRUE(load.has_value());
  EXPECT_EQ(load->status, 5);
  EXPECT_EQ(load->standardOutput, "Runtime error 005 at LoadSettings.create.\n");
  EXPECT_NE(load->standardError.find("symbolic link"), std::string::npos) << load->standardError;
  EXPECT_TRUE(fs::is_symlink(kSettingsFileName));
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsStoreTest, SavingKeepsTheFilesModeAndOwner) {
  const struct passwd* nobody = getpwnam("nobody");
  const bool root = geteuid() == 0 && nobody != nullptr;
  // 04750: a write or a change of owner clears set-user-ID, so the mode must come last.
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{04750}}) {
    SCOPED_TRACE(mode);
    WriteFileBytes(kSettingsFileName, AsVector(EncodeRecord(SampleRecord(1))));
    ASSERT_EQ(chmod(kSettingsFileName, mode), 0);
    if (root) {
      ASSERT_EQ(chown(kSettingsFileName, nobody->pw_uid, nobody->pw_gid), 0);
      ASSERT_EQ(chmod(kSettingsFileName, mode), 0);
    }
    SaveSettings(storage_, SampleRecord(2));
    EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(2))));
    EXPECT_EQ(ModeOf(kSettingsFileName), mode);
    if (root) {
      struct stat info {};
      ASSERT_EQ(stat(kSettingsFileName, &info), 0);
      EXPECT_EQ(info.st_uid, nobody->pw_uid);
      EXPECT_EQ(info.st_gid, nobody->pw_gid);
    }
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
  }
}

TEST_F(SettingsStoreTest, AFileRemovedDuringTheRunIsMadeAgainWithTheUsualMode) {
  const UmaskGuard mask(027);
  SaveSettings(storage_, SampleRecord(2));
  EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(2))));
  EXPECT_EQ(ModeOf(kSettingsFileName), 0640u);
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

}  // namespace
}  // namespace chvox

namespace chvox {
namespace {

// Another writer makes the file at the moment this first run finds it
// missing (after the failed open, or after the new copy was made): the run
// reads that file instead of failing, and the other's record stays.
TEST(FirstRunRace, AFileAnotherWriterMadeMeanwhileIsRead) {
  // The second open is the file's, after the directory's.
  for (const auto& [when, nth] : {std::pair{test::CallKind::kOpen, 2}, std::pair{test::CallKind::kCreate, 1}}) {
    SCOPED_TRACE(static_cast<int>(when));
    const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
    test::FaultyFileSystem files({test::CallKind::kLock, 0, 0});
    PosixStorage storage(files);
    files.After(when, nth, [] { WriteFileBytes(kSettingsFileName, AsVector(EncodeRecord(SampleRecord(1)))); });
    ScriptedDevice device;
    Console console(device);
    SettingsRecord record;
    const std::optional<ProgramExit> load = Attempt([&] { LoadSettings(console, storage, kSettingsFileName, record); });
    EXPECT_FALSE(load.has_value()) << load->standardOutput << load->standardError;
    EXPECT_EQ(record, SampleRecord(1));
    EXPECT_EQ(device.BeepCount(), 0);
    EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(1))));
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
  }
}

// Another writer holds the lock at the save. The editor's wait drops what is
// typed meanwhile and tries again; a break reported by the pause or met
// among those keys stops it, and the save ends the program as Ctrl-Break
// with nothing written.
TEST(SaveWait, ABreakDuringTheWaitForTheLockEndsTheProgramWithNothingWritten) {
  struct Case {
    const char* name;
    std::function<void(ScriptedDevice&)> script;
    bool broken;
  };
  const Case cases[] = {
      {"KeysTypedMeanwhileAreDropped", [](ScriptedDevice& d) { d.Press(keys::kUp).Type("xy"); }, false},
      {"ABreakInThePause", [](ScriptedDevice& d) { d.Break(); }, true},
      {"ABreakAmongTheKeys", [](ScriptedDevice& d) { d.Type("xy").Break(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
    WriteFileBytes(kSettingsFileName, AsVector(EncodeRecord(SampleRecord(1))));
    test::FaultyFileSystem files({test::CallKind::kLock, 1, EWOULDBLOCK});
    PosixStorage storage(files);
    ScriptedDevice device;
    c.script(device);
    Console console(device);
    const SettingsRecord loaded = SampleRecord(1);
    const std::optional<ProgramExit> save =
        Attempt([&] { SaveSettings(console, storage, kSettingsFileName, SampleRecord(2), loaded); });
    EXPECT_EQ(save.has_value(), c.broken);
    EXPECT_EQ(device.KeysLeft(), 0U);
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
    if (!c.broken) {
      EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(2))));
      continue;
    }
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->status, 255);
    EXPECT_EQ(save->standardOutput, "^C\n");
    EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(1))));
  }
}

}  // namespace
}  // namespace chvox

namespace chvox {
namespace {

// The editor's save on a file system without locks (every flock fails with
// ENOLCK), through the lock file CHVOX.CFG.lock beside the file.
class SaveWithoutFileLocks : public testing::Test {
 protected:
  std::vector<std::string> Notice(int rows) const {
    std::vector<std::string> lines;
    for (int row = 12; row < 12 + rows; ++row) lines.push_back(test::TrimmedRow(console_, row));
    return lines;
  }
  size_t Pauses() const {
    return static_cast<size_t>(std::count_if(device_.Events().begin(), device_.Events().end(), [](const auto& e) {
      return e.kind == ScriptedDevice::EventKind::Pause && e.value == 50;
    }));
  }
  void Save(test::FaultyFileSystem& files) {
    PosixStorage storage(files);
    const SettingsRecord mine = SampleRecord(2);
    SaveSettings(console_, storage, kSettingsFileName, mine, test::UnlikeInEverySetting(mine));
  }

  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
  ScriptedDevice device_;
  Console console_{device_};
  const std::string host_ = PosixFileSystem().HostName();
};

// Another writer's lock file is waited for like a held lock, the notice after
// a second naming it and its writer, and the save goes ahead once it is gone.
TEST_F(SaveWithoutFileLocks, ALockFileHeldByAnotherWriterIsWaitedForAndNamed) {
  WriteFileBytes(kSettingsFileName, AsVector(EncodeRecord(SampleRecord(1))));
  const std::string holder = host_ + " " + std::to_string(getppid()) + "\n";
  WriteFileBytes("CHVOX.CFG.lock", std::vector<uint8_t>(holder.begin(), holder.end()));
  test::FaultyFileSystem files({test::CallKind::kLock, 0, 0}, {.locks = false});
  PosixStorage storage(files);
  std::vector<std::string> notice;
  size_t pauses = 0;
  files.After(test::CallKind::kLock, 30, [&] {  // 29 tries of 50 ms waited
    notice = Notice(3);
    pauses = Pauses();
    fs::remove("CHVOX.CFG.lock");
  });
  Save(files);
  EXPECT_EQ(notice, (std::vector<std::string>{
                        " Another program is writing CHVOX.CFG: waiting to save...",
                        " Its lock file: CHVOX.CFG.lock (process " + std::to_string(getppid()) + " on " + host_ + ")",
                        " (Remove it if no program is writing; Ctrl-\\ quits without saving)"}));
  EXPECT_EQ(pauses, 29u);
  EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(2))));
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

// A lock file that cannot be made: the notice says why at once, the save
// tries again a second later and, the lock file made then, saves. The
// notice of a held file lock is the one it has always been.
TEST_F(SaveWithoutFileLocks, WhereNoLockCanBeTakenTheSaveSaysWhyAndTriesAgainEachSecond) {
  WriteFileBytes(kSettingsFileName, AsVector(EncodeRecord(SampleRecord(1))));
  test::FaultyFileSystem files({test::CallKind::kCreate, 1, EACCES}, {.locks = false});
  PosixStorage storage(files);
  std::vector<std::string> notice;
  size_t pauses = 0;
  files.After(test::CallKind::kLock, 2, [&] {
    notice = Notice(4);
    pauses = Pauses();
  });
  Save(files);
  EXPECT_TRUE(files.Fired());
  EXPECT_EQ(notice, (std::vector<std::string>{
                        " CHVOX.CFG cannot be locked for the save: trying again each second...",
                        " The file system has no file locks (No locks available), and the lock file",
                        " CHVOX.CFG.lock cannot be made (Permission denied).", " (Ctrl-\\ quits without saving)"}));
  EXPECT_EQ(pauses, 20u);  // a second
  EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(2))));
  EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
}

// A notice in place of a longer one leaves none of its words: no lock at
// first, then another writer's lock file.
TEST_F(SaveWithoutFileLocks, ANoticeInPlaceOfAnotherLeavesNoneOfItsWords) {
  WriteFileBytes(kSettingsFileName, AsVector(EncodeRecord(SampleRecord(1))));
  test::FaultyFileSystem files({test::CallKind::kCreate, 1, EACCES}, {.locks = false});
  PosixStorage storage(files);
  std::vector<std::string> notice;
  files.After(test::CallKind::kLock, 2, [&] {
    const std::string holder = "elsewhere.example 4711\n";
    WriteFileBytes("CHVOX.CFG.lock", std::vector<uint8_t>(holder.begin(), holder.end()));
    files.After(test::CallKind::kLock, 3, [&] {
      notice = Notice(4);
      fs::remove("CHVOX.CFG.lock");
    });
  });
  Save(files);
  EXPECT_EQ(notice,
            (std::vector<std::string>{" Another program is writing CHVOX.CFG: waiting to save...",
                                      " Its lock file: CHVOX.CFG.lock (process 4711 on elsewhere.example)",
                                      " (Remove it if no program is writing; Ctrl-\\ quits without saving)", ""}));
  EXPECT_EQ(FileBytes(kSettingsFileName), AsVector(EncodeRecord(SampleRecord(2))));
}

}  // namespace
}  // namespace chvox
