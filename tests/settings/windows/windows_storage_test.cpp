// The Windows storage on real files (wine's here): the first run, the swap,
// the cases written in place, the lock, the leftovers and the backup.
#include "settings/windows/windows_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>

#include "settings/store/copy_name.h"
#include "settings/store/store_steps.h"
#include "settings/windows/storage_fixture.h"
#include "settings/windows/writers_lock.h"
#include "win32/faulty_win32_files.h"

namespace chvox::test {
namespace {

using testing::ElementsAre;

class RealFiles : public WindowsStorageTest {
 protected:
  WindowsStorage storage_{system_};
};

TEST_F(RealFiles, TheFirstRunMakesTheFileWithTheDefaultsAndNothingElse) {
  const StoreResult<SettingsFile> read = ReadSettingsFile(storage_, File(), true);
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(read));
  const SettingsFile& file = std::get<SettingsFile>(read);
  EXPECT_TRUE(file.created);
  EXPECT_TRUE(file.Whole());
  EXPECT_EQ(file.bytes, FirstRunBytes());
  EXPECT_EQ(Bytes(File()), AsVector(FirstRunBytes()));
  EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName));

  // Read again, it is the same file, not made anew.
  const StoreResult<SettingsFile> again = ReadSettingsFile(storage_, File(), true);
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(again));
  EXPECT_FALSE(std::get<SettingsFile>(again).created);
}

TEST_F(RealFiles, AReadingCommandFindsAMissingFileMissingAndMakesNothing) {
  for (const std::string& path : {File(), In("missing\\CHVOX.CFG")}) {
    const StoreResult<SettingsFile> read = ReadSettingsFile(storage_, path, false);
    ASSERT_TRUE(std::holds_alternative<SettingsFile>(read)) << path;
    EXPECT_FALSE(std::get<SettingsFile>(read).exists) << path;
  }
  EXPECT_TRUE(Entries().empty());
}

// The swap: the name leads to a new file holding the record whole, the old
// one's longer tail gone, and no copy is left beside it.
TEST_F(RealFiles, AChangeSwapsInANewCopy) {
  std::vector<uint8_t> longer = AsVector(Filled('o'));
  longer.insert(longer.end(), 50, 't');
  Write(File(), longer);
  const win32::FileInformation before = Information(File());

  const StoreResult<SettingsUpdate> changed = Change(storage_, File(), Filled('n'));
  EXPECT_EQ(StepOf(changed), "none");
  EXPECT_EQ(Bytes(File()), AsVector(Filled('n')));
  EXPECT_FALSE(Information(File()).SameFile(before));
  EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName));
}

// The new copy is made with the file's attributes, and ReplaceFileW gives
// it the file's security descriptor too (wine keeps neither).
TEST_F(RealFiles, TheSwapKeepsTheFilesAttributes) {
  Write(File(), Filled('o'));
  ASSERT_TRUE(SetFileAttributesW(std::filesystem::path(File()).c_str(), FILE_ATTRIBUTE_HIDDEN));
  const win32::FileInformation before = Information(File());

  EXPECT_EQ(StepOf(Change(storage_, File(), Filled('n'))), "none");
  const win32::FileInformation after = Information(File());
  EXPECT_FALSE(after.SameFile(before));
  EXPECT_NE(after.attributes & win32::kAttributeHidden, 0U);
  EXPECT_EQ(Bytes(File()), AsVector(Filled('n')));
}

TEST_F(RealFiles, AChangeOfAMissingFileMakesIt) {
  EXPECT_EQ(StepOf(Change(storage_, File(), Filled('n'))), "none");
  EXPECT_EQ(Bytes(File()), AsVector(Filled('n')));
  EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName));
}

// Where a new copy cannot take the file's place as it is, the record goes in
// place: the same file, every name of it and every handle on it see it.
TEST_F(RealFiles, AHardLinkedFileIsWrittenInPlace) {
  Write(File(), Filled('o'));
  std::filesystem::create_hard_link(File(), In("OTHER.CFG"));
  const win32::FileInformation before = Information(File());
  ASSERT_EQ(before.links, 2U);

  EXPECT_EQ(StepOf(Change(storage_, File(), Filled('n'))), "none");
  EXPECT_EQ(Bytes(File()), AsVector(Filled('n')));
  EXPECT_EQ(Bytes(In("OTHER.CFG")), AsVector(Filled('n')));
  EXPECT_TRUE(Information(File()).SameFile(before));
}

TEST_F(RealFiles, AFileHeldOpenWithoutDeleteSharingIsWrittenInPlace) {
  Write(File(), Filled('o'));
  const win32::FileInformation before = Information(File());
  const win32::OwnedHandle holder = Hold(File(), win32::kShareRead | win32::kShareWrite);

  EXPECT_EQ(StepOf(Change(storage_, File(), Filled('n'))), "none");
  EXPECT_EQ(Bytes(File()), AsVector(Filled('n')));
  EXPECT_TRUE(Information(File()).SameFile(before));
  EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName));
}

// Nor in place: the failure POSIX gives a file it may not write, 005, with
// nothing written.
TEST_F(RealFiles, AFileHeldOpenWithoutWriteSharingIsNotWrittenAtAll) {
  Write(File(), Filled('o'));
  const win32::OwnedHandle holder = Hold(File(), win32::kShareRead);

  const StoreResult<SettingsUpdate> changed = Change(storage_, File(), Filled('n'));
  ASSERT_TRUE(FailureIn(changed));
  EXPECT_EQ(FailureIn(changed)->step.name, steps::kSaveCheck.name);
  EXPECT_EQ(FailureIn(changed)->code, 5);
  EXPECT_EQ(Bytes(File()), AsVector(Filled('o')));
}

// The lock is one byte far past the record: while another writer holds it
// a change waits (here gives up, with nothing written), and a reader still
// reads the record.
TEST_F(RealFiles, AHeldLockKeepsWritersOutAndReadersIn) {
  Write(File(), Filled('o'));
  win32::Handle handle = win32::kInvalidHandle;
  ASSERT_EQ(system_.Open(File(), win32::kGenericRead | win32::kGenericWrite, win32::kShareAll,
                         win32::Disposition::kOpenExisting, 0, handle),
            win32::kNoError);
  const win32::OwnedHandle writer(system_, handle);
  ASSERT_EQ(system_.Lock(handle, kWritersLockOffset, kWritersLockLength), win32::kNoError);

  GiveUpAtOnce wait;
  const StoreResult<SettingsUpdate> changed =
      UpdateSettingsFile(storage_, File(), wait, [](const SettingsFile&) { return std::optional(Filled('n')); });
  EXPECT_EQ(wait.pauses, 1);
  EXPECT_EQ(wait.reason.block, LockBlock::kHeld);
  ASSERT_TRUE(FailureIn(changed));
  EXPECT_EQ(FailureIn(changed)->step.name, steps::kSaveLock.name);
  EXPECT_EQ(FailureIn(changed)->code, 5);
  EXPECT_EQ(Bytes(File()), AsVector(Filled('o')));

  const StoreResult<SettingsFile> read = ReadSettingsFile(storage_, File(), false);
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(read));
  EXPECT_EQ(std::get<SettingsFile>(read).bytes, Filled('o'));
}

TEST_F(RealFiles, ADirectoryInTheFilesPlaceIsRefusedAndStaysOne) {
  std::filesystem::create_directory(File());
  for (const bool create : {true, false}) {
    const StoreResult<SettingsFile> read = ReadSettingsFile(storage_, File(), create);
    ASSERT_TRUE(std::holds_alternative<StoreFailure>(read));
    EXPECT_EQ(std::get<StoreFailure>(read).code, 5);
  }
  const StoreResult<SettingsUpdate> changed = Change(storage_, File(), Filled('n'));
  ASSERT_TRUE(FailureIn(changed));
  EXPECT_EQ(FailureIn(changed)->step.name, steps::kSaveCheck.name);
  EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(RealFiles, AMissingDirectoryFailsTheFindAsOnPosix) {
  const StoreResult<SettingsUpdate> changed = Change(storage_, In("missing\\deeper\\CHVOX.CFG"), Filled('n'));
  ASSERT_TRUE(FailureIn(changed));
  EXPECT_EQ(FailureIn(changed)->step.name, steps::kSaveResolve.name);
  EXPECT_EQ(FailureIn(changed)->code, 2);
}

// A process of the test's, ended with the test where it still runs. Its
// standard input is a pipe the test holds open, so a shell waits on it.
class ChildProcess {
 public:
  explicit ChildProcess(std::wstring command) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    EXPECT_TRUE(CreatePipe(&input_, &feed_, &inherit, 0));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input_;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process_));
  }
  ~ChildProcess() {
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    CloseHandle(input_);
    CloseHandle(feed_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  uint32_t id() const { return process_.dwProcessId; }
  // Its exit status, or -1 where it has not ended within the bound.
  int Wait(std::chrono::seconds bound) {
    const auto milliseconds = static_cast<DWORD>(std::chrono::milliseconds(bound).count());
    DWORD status = 0;
    if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0 ||
        GetExitCodeProcess(process_.hProcess, &status) == 0)
      return -1;
    return static_cast<int>(status);
  }

 private:
  HANDLE input_ = nullptr;
  HANDLE feed_ = nullptr;
  PROCESS_INFORMATION process_{};
};

// Two writer processes, each changing the file in turn: every change is in,
// none lost to the other's swap, and no copy is left.
TEST_F(RealFiles, TwoWriterProcessesTakeTurnsAndLoseNoChange) {
  Write(File(), RecordBytes{});
  std::array<wchar_t, MAX_PATH> self{};
  ASSERT_NE(GetModuleFileNameW(nullptr, self.data(), MAX_PATH), 0U);
  const std::filesystem::path writer = std::filesystem::path(self.data()).parent_path() / "windows_storage_writer.exe";
  constexpr int kRounds = 50;
  const std::wstring command =
      L"\"" + writer.wstring() + L"\" \"" + std::filesystem::path(File()).wstring() + L"\" " + std::to_wstring(kRounds);
  ChildProcess first(command);
  ChildProcess second(command);
  EXPECT_EQ(first.Wait(std::chrono::minutes(3)), 0);
  EXPECT_EQ(second.Wait(std::chrono::minutes(3)), 0);
  const std::optional<std::vector<uint8_t>> bytes = Bytes(File());
  ASSERT_TRUE(bytes && bytes->size() == kRecordSize);
  EXPECT_EQ((*bytes)[0] | ((*bytes)[1] << 8), 2 * kRounds);
  EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName));
}

// A dead writer's copy goes at the next save; a live writer's copy, a copy
// of another file's, a name a person gave and a copy too big to be one of
// the program's stay.
TEST_F(RealFiles, TheNextSaveRemovesOnlyADeadWritersCopies) {
  const ChildProcess live(L"cmd.exe /q /k");
  ASSERT_FALSE(system_.ProcessGone(live.id()));
  const uint32_t dead = 0x7FFFFFF1;  // never an id: the system's are multiples of 4
  ASSERT_TRUE(system_.ProcessGone(dead));
  const std::string deadCopy = CopyName(kSettingsFileName, dead, "ABCDefgh");
  const std::string ownCopy = CopyName(kSettingsFileName, system_.ProcessId(), "ABCDefgh");
  const std::string liveCopy = CopyName(kSettingsFileName, live.id(), "ABCDefgh");
  const std::string otherFiles = CopyName("OTHER.CFG", dead, "ABCDefgh");
  const std::string bigCopy = CopyName(kSettingsFileName, dead, "Zbigcopy");
  for (const std::string& name : {deadCopy, ownCopy, liveCopy, otherFiles, std::string("CHVOX.CFG.2024.tmp")})
    Write(In(name), Filled('x'));
  Write(In(bigCopy), std::vector<uint8_t>(kRecordSize + 1, 'x'));
  Write(File(), Filled('o'));

  EXPECT_EQ(StepOf(Change(storage_, File(), Filled('n'))), "none");
  std::vector<std::string> kept{kSettingsFileName, "CHVOX.CFG.2024.tmp", liveCopy, otherFiles, bigCopy};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(), kept);
}

// The backup: the file as it was, all of it, beside it under the first free
// name; the file then holds the record.
TEST_F(RealFiles, ABackupKeepsTheFileAsItWasUnderTheFirstFreeName) {
  std::vector<uint8_t> old = AsVector(Filled('o'));
  old.insert(old.end(), 7, 't');
  Write(File(), old);
  const LocalTime time{2026, 12, 26, 5, 40, 0};
  Write(In(BackupName(kSettingsFileName, time, 0)), std::vector<uint8_t>{'x'});

  const StoreResult<SettingsUpdate> changed = Change(storage_, File(), Filled('n'), [&] { return time; });
  ASSERT_EQ(StepOf(changed), "none");
  const std::string second = BackupName(kSettingsFileName, time, 1);
  EXPECT_EQ(std::get<SettingsUpdate>(changed).backup, In(second));
  EXPECT_EQ(Bytes(In(second)), old);
  EXPECT_EQ(Bytes(File()), AsVector(Filled('n')));
  EXPECT_EQ(Entries().size(), 3U);
}

// A dry run fails where the change would and changes nothing.
TEST_F(RealFiles, ADryRunReadsWithoutWritingOrMaking) {
  const StoreResult<SettingsFile> missing = ReadSettingsFileForChange(storage_, File());
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(missing));
  EXPECT_FALSE(std::get<SettingsFile>(missing).exists);
  EXPECT_EQ(MayKeepBackup(storage_, File()), std::nullopt);
  EXPECT_TRUE(Entries().empty());

  Write(File(), Filled('o'));
  const StoreResult<SettingsFile> there = ReadSettingsFileForChange(storage_, File());
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(there));
  EXPECT_EQ(std::get<SettingsFile>(there).bytes, Filled('o'));
  EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName));

  const win32::OwnedHandle holder = Hold(File(), win32::kShareRead);
  const StoreResult<SettingsFile> refused = ReadSettingsFileForChange(storage_, File());
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(refused));
  EXPECT_EQ(std::get<StoreFailure>(refused).step.name, steps::kSaveCheck.name);
}

// Two first runs at one instant: one makes the file, the other opens it,
// and neither overwrites the other's.
TEST_F(RealFiles, OfTwoFirstRunsOneMakesTheFileAndTheOtherReadsIt) {
  FaultyWin32Files outerFiles({Win32Call::kRemove, 0, 0});
  WindowsStorage outer(outerFiles);
  std::optional<StoreResult<SettingsFile>> inner;
  // Once the outer run's copy is written, before it has the name.
  outerFiles.After(Win32Call::kWrite, 1, [&] { inner = ReadSettingsFile(storage_, File(), true); });

  const StoreResult<SettingsFile> read = ReadSettingsFile(outer, File(), true);
  ASSERT_TRUE(inner && std::holds_alternative<SettingsFile>(*inner));
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(read));
  EXPECT_TRUE(std::get<SettingsFile>(*inner).created);
  EXPECT_FALSE(std::get<SettingsFile>(read).created);
  EXPECT_EQ(std::get<SettingsFile>(read).bytes, FirstRunBytes());
  EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName));
}

// A change that finds no file, while another writer makes one: the other's
// file is never replaced unread; the change starts again on it, under the
// lock.
TEST_F(RealFiles, AChangeOfAMissingFileThatAnotherMakesMeanwhileReadsTheirs) {
  FaultyWin32Files outerFiles({Win32Call::kRemove, 0, 0});
  WindowsStorage outer(outerFiles);
  // Once the outer change's copy is written, before it has the name.
  outerFiles.After(Win32Call::kWrite, 1, [&] { EXPECT_EQ(StepOf(Change(storage_, File(), Filled('i'))), "none"); });
  std::vector<SettingsFile> seen;
  GiveUpAtOnce wait;
  const StoreResult<SettingsUpdate> changed = UpdateSettingsFile(outer, File(), wait, [&](const SettingsFile& now) {
    seen.push_back(now);
    return std::optional(Filled('n'));
  });

  EXPECT_EQ(StepOf(changed), "none");
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_FALSE(seen[0].exists);
  EXPECT_TRUE(seen[1].exists);
  EXPECT_EQ(seen[1].bytes, Filled('i'));
  EXPECT_EQ(Bytes(File()), AsVector(Filled('n')));
  EXPECT_THAT(Entries(), ElementsAre(kSettingsFileName));
}

TEST_F(RealFiles, LongPathsAndUnicodeNamesAreMadeSwappedAndRead) {
  std::filesystem::path deep = directory_.path();
  std::string path = directory_.path().string();
  for (int i = 0; i < 6; ++i) {
    deep /= std::string(50, static_cast<char>('a' + i));
    path += "\\" + std::string(50, static_cast<char>('a' + i));
  }
  std::filesystem::create_directories(deep);
  path += "\\r\xC3\xA9glages.cfg";
  ASSERT_GT(path.size(), 260U);

  EXPECT_EQ(StepOf(Change(storage_, path, Filled('o'))), "none");
  EXPECT_EQ(StepOf(Change(storage_, path, Filled('n'))), "none");
  const StoreResult<SettingsFile> read = ReadSettingsFile(storage_, path, false);
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(read));
  EXPECT_TRUE(std::get<SettingsFile>(read).exists);
  EXPECT_EQ(std::get<SettingsFile>(read).bytes, Filled('n'));
  std::vector<std::string> names;
  EXPECT_EQ(system_.List(deep.string(), names), win32::kNoError);
  EXPECT_EQ(names, std::vector<std::string>{"r\xC3\xA9glages.cfg"});
}

}  // namespace
}  // namespace chvox::test
