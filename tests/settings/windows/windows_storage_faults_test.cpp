// The Windows storage with one Win32 call failing: each case the status or
// failed step it gives, and the file's bytes after.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "settings/store/store_steps.h"
#include "settings/windows/storage_fixture.h"
#include "settings/windows/windows_storage.h"
#include "win32/error_text.h"
#include "win32/faulty_win32_files.h"

namespace chvox::test {
namespace {

using testing::ElementsAre;
using win32::Error;

// What the file holds after, and how the record went in.
enum class After : uint8_t {
  kAsItWas,  // nothing written: the old bytes, the old file
  kSwapped,  // the record, in a new file
  kInPlace,  // the record, in the old file
  kUncut,    // the record, in the old file, its tail past the record kept
};

struct ChangeFault {
  const char* name;
  Win32Fault fault;
  bool hardLinked;  // the file has a second name, so a change goes in place
  IoStep failed;    // empty name: none
  int code;         // the DOS number
  bool late;        // the record is in all the same
  After after;
};

constexpr IoStep kNone{"none", IoDirection::kRead, ""};

// Of a change of a file with no leftovers beside it, the calls in order:
// Open the file (1), Lock, Open (2) Information Close (1) for the name,
// Read; then for the swap Attributes, Open (3) Close (2) the delete probe,
// Open (4) the copy, Write (1), Flush (1), Information, Close (3), Replace,
// Close (4) the old file. In place: Write (1) at the start, SetSize, Flush,
// Close (2).
const ChangeFault kChangeFaults[] = {
    {"FileRefused", {Win32Call::kOpen, 1, win32::kAccessDenied}, false, steps::kSaveCheck, 5, false, After::kAsItWas},
    {"FileShared",
     {Win32Call::kOpen, 1, win32::kSharingViolation},
     false,
     steps::kSaveCheck,
     5,
     false,
     After::kAsItWas},
    {"LockHeld", {Win32Call::kLock, 1, win32::kLockViolation}, false, steps::kSaveLock, 5, false, After::kAsItWas},
    {"NoLocks", {Win32Call::kLock, 1, win32::kNotSupported}, false, steps::kSaveLock, 5, false, After::kAsItWas},
    {"NameUnknown", {Win32Call::kOpen, 2, win32::kIoDevice}, false, steps::kSaveStat, 100, false, After::kAsItWas},
    {"ReadFails", {Win32Call::kRead, 1, win32::kCrc}, false, steps::kSaveRead, 100, false, After::kAsItWas},
    {"NoDeleteRight", {Win32Call::kOpen, 3, win32::kAccessDenied}, false, kNone, 0, false, After::kInPlace},
    {"NoNewFileHere", {Win32Call::kOpen, 4, win32::kAccessDenied}, false, kNone, 0, false, After::kInPlace},
    {"NoRoomForACopy", {Win32Call::kOpen, 4, win32::kDiskFull}, false, steps::kSaveCreate, 101, false, After::kAsItWas},
    {"CopyWriteFails", {Win32Call::kWrite, 1, win32::kDiskFull}, false, steps::kSaveWrite, 101, false, After::kAsItWas},
    {"CopyFlushFails", {Win32Call::kFlush, 1, win32::kIoDevice}, false, steps::kSaveSync, 101, false, After::kAsItWas},
    {"CopyCloseFails", {Win32Call::kClose, 3, win32::kIoDevice}, false, steps::kSaveClose, 101, false, After::kAsItWas},
    {"HeldWithoutDeleteSharing",
     {Win32Call::kReplace, 1, win32::kSharingViolation},
     false,
     kNone,
     0,
     false,
     After::kInPlace},
    {"ReplacedNotRemoved",
     {Win32Call::kReplace, 1, win32::kUnableToRemoveReplaced},
     false,
     kNone,
     0,
     false,
     After::kInPlace},
    {"ReplaceRefused", {Win32Call::kReplace, 1, win32::kAccessDenied}, false, kNone, 0, false, After::kInPlace},
    {"ReplaceDiskFull",
     {Win32Call::kReplace, 1, win32::kDiskFull},
     false,
     steps::kSaveRename,
     101,
     false,
     After::kAsItWas},
    {"CloseAfterTheSwap",
     {Win32Call::kClose, 4, win32::kIoDevice},
     false,
     steps::kSaveClose,
     101,
     true,
     After::kSwapped},
    {"HardLinked", {Win32Call::kRemove, 0, 0}, true, kNone, 0, false, After::kInPlace},
    {"InPlaceWriteFails",
     {Win32Call::kWrite, 1, win32::kDiskFull},
     true,
     steps::kSaveOverwrite,
     101,
     false,
     After::kAsItWas},
    {"InPlaceCutFails",
     {Win32Call::kSetSize, 1, win32::kIoDevice},
     true,
     steps::kSaveTruncate,
     101,
     true,
     After::kUncut},
    {"InPlaceFlushFails", {Win32Call::kFlush, 1, win32::kIoDevice}, true, steps::kSaveSync, 101, true, After::kInPlace},
    {"InPlaceCloseFails",
     {Win32Call::kClose, 2, win32::kIoDevice},
     true,
     steps::kSaveClose,
     101,
     true,
     After::kInPlace},
};

class ChangeFaultTest : public WindowsStorageTest, public testing::WithParamInterface<ChangeFault> {};

TEST_P(ChangeFaultTest, GivesItsStepAndLeavesTheFileAsSaid) {
  const ChangeFault& c = GetParam();
  // A tail past the record shows whether the file was cut to it.
  std::vector<uint8_t> old = AsVector(Filled('o'));
  old.insert(old.end(), 9, 't');
  Write(File(), old);
  if (c.hardLinked) std::filesystem::create_hard_link(File(), In("OTHER.CFG"));
  const win32::FileInformation before = Information(File());
  FaultyWin32Files files(c.fault);
  WindowsStorage storage(files);

  const StoreResult<SettingsUpdate> changed = Change(storage, File(), Filled('n'));
  EXPECT_TRUE(c.fault.nth == 0 || files.Fired());
  EXPECT_EQ(StepOf(changed), c.failed.name);
  if (const std::optional<StoreFailure> failed = FailureIn(changed)) {
    EXPECT_EQ(failed->code, c.code);
    EXPECT_FALSE(failed->reason.empty());
    EXPECT_EQ(std::holds_alternative<SettingsUpdate>(changed), c.late);
  }
  std::vector<uint8_t> expected = c.after == After::kAsItWas ? old : AsVector(Filled('n'));
  if (c.after == After::kUncut) expected.insert(expected.end(), old.begin() + kRecordSize, old.end());
  EXPECT_EQ(Bytes(File()), expected);
  EXPECT_EQ(Information(File()).SameFile(before), c.after != After::kSwapped);
  std::vector<std::string> names{kSettingsFileName};
  if (c.hardLinked) names.push_back("OTHER.CFG");
  EXPECT_EQ(Entries(), names);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeFaultTest, testing::ValuesIn(kChangeFaults),
                         [](const auto& test) { return std::string(test.param.name); });

// The system's words reach what the programs print: a read's reason, and a
// lock that fails for want of file locks, worded without a lock file as
// none is made here.
TEST_F(WindowsStorageTest, FailuresCarryTheSystemsWords) {
  Write(File(), Filled('o'));
  FaultyWin32Files reads({Win32Call::kRead, 1, win32::kCrc});
  WindowsStorage readStorage(reads);
  const StoreResult<SettingsFile> read = ReadSettingsFile(readStorage, File(), false);
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(read));
  EXPECT_TRUE(reads.Fired());
  EXPECT_EQ(std::get<SettingsFile>(read).readReason, win32::ErrorText(win32::kCrc));
  EXPECT_EQ(std::get<SettingsFile>(read).length, 0u);

  FaultyWin32Files locks({Win32Call::kLock, 1, win32::kNotSupported});
  WindowsStorage lockStorage(locks);
  GiveUpAtOnce wait;
  const StoreResult<SettingsUpdate> changed =
      UpdateSettingsFile(lockStorage, File(), wait, [](const SettingsFile&) { return std::optional(Filled('n')); });
  EXPECT_EQ(wait.reason.block, LockBlock::kNoLock);
  EXPECT_EQ(wait.reason.lockReason, win32::ErrorText(win32::kNotSupported));
  EXPECT_EQ(wait.reason.lockFile, "");
  const std::optional<StoreFailure> failed = FailureIn(changed);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->reason,
            "the file system has no file locks (" + win32::ErrorText(win32::kNotSupported) + "); nothing was written");
  EXPECT_EQ(failed->file, File());
  EXPECT_EQ(Bytes(File()), AsVector(Filled('o')));
}

// The file missing: the first run's making of it, and a change's.
struct MakeFault {
  const char* name;
  bool firstRun;
  Win32Fault fault;
  IoStep failed;
  int code;
};

// Of a first run: Open (1) the file, Open (2) the name, Open (3) the copy,
// Write, Close (1), Move, Open (4) again. Of a change: Open (1) the file,
// Open (2) the copy, Write, Flush, Close, Move.
const MakeFault kMakeFaults[] = {
    {"FirstRunCannotCreate", true, {Win32Call::kOpen, 3, win32::kAccessDenied}, steps::kLoadCreate, 5},
    {"FirstRunWriteFails", true, {Win32Call::kWrite, 1, win32::kDiskFull}, steps::kLoadWrite, 101},
    {"FirstRunCloseFails", true, {Win32Call::kClose, 1, win32::kIoDevice}, steps::kLoadCloseNew, 101},
    {"FirstRunCannotName", true, {Win32Call::kMove, 1, win32::kAccessDenied}, steps::kLoadCreate, 5},
    {"FirstRunCannotReopen", true, {Win32Call::kOpen, 4, win32::kSharingViolation}, steps::kLoadReopen, 5},
    {"NewFileCannotCreate", false, {Win32Call::kOpen, 2, win32::kPathNotFound}, steps::kSaveCreate, 3},
    {"NewFileWriteFails", false, {Win32Call::kWrite, 1, win32::kDiskQuotaExceeded}, steps::kSaveWrite, 101},
    {"NewFileFlushFails", false, {Win32Call::kFlush, 1, win32::kIoDevice}, steps::kSaveSync, 101},
    {"NewFileCannotName", false, {Win32Call::kMove, 1, win32::kDiskFull}, steps::kSaveLink, 101},
};

class MakeFaultTest : public WindowsStorageTest, public testing::WithParamInterface<MakeFault> {};

// Each fails its step and leaves the directory as it was: no file, no copy.
TEST_P(MakeFaultTest, FailsItsStepAndLeavesNothing) {
  const MakeFault& c = GetParam();
  FaultyWin32Files files(c.fault);
  WindowsStorage storage(files);
  std::optional<StoreFailure> failed;
  if (c.firstRun) {
    const StoreResult<SettingsFile> read = ReadSettingsFile(storage, File(), true);
    if (const auto* failure = std::get_if<StoreFailure>(&read)) failed = *failure;
  } else {
    failed = FailureIn(Change(storage, File(), Filled('n')));
  }
  EXPECT_TRUE(files.Fired());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->step.name, c.failed.name);
  EXPECT_EQ(failed->code, c.code);
  EXPECT_EQ(failed->file, File());
  EXPECT_TRUE(Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeFaultTest, testing::ValuesIn(kMakeFaults),
                         [](const auto& test) { return std::string(test.param.name); });

// A replace that moved the old file away and could not move the copy in
// (1176, 1177: the name is free): the copy is moved in, and the change is
// whole.
TEST_F(WindowsStorageTest, AReplaceThatLeftTheNameFreeIsFinishedByAMove) {
  for (const Error error : {win32::kUnableToMoveReplacement, win32::kUnableToMoveReplacement2}) {
    Write(File(), Filled('o'));
    FaultyWin32Files files({Win32Call::kReplace, 1, error});
    // What such a replace did before it failed: the old file gone from the name.
    files.After(Win32Call::kClose, 3, [&] { ASSERT_EQ(system_.Move(File(), In("MOVED.CFG")), win32::kNoError); });
    WindowsStorage storage(files);

    EXPECT_EQ(StepOf(Change(storage, File(), Filled('n'))), "none") << error;
    EXPECT_TRUE(files.Fired());
    EXPECT_EQ(Bytes(File()), AsVector(Filled('n'))) << error;
    EXPECT_EQ(Bytes(In("MOVED.CFG")), AsVector(Filled('o'))) << error;
    EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName, "MOVED.CFG"));
    std::filesystem::remove(In("MOVED.CFG"));
  }
}

}  // namespace
}  // namespace chvox::test
