#include "app/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/host.h"
#include "posix/posix_file_system.h"
#include "settings/faulty_file_system.h"
#include "settings/posix/posix_storage.h"
#include "settings/store/settings_file.h"
#include "settings/store/settings_record.h"
#include "support/scratch_directory.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

// Each test runs in a fresh directory of its own.
class ProgramTest : public testing::Test {
 protected:
  static std::vector<uint8_t> FileBytes() {
    std::ifstream in("CHVOX.CFG", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static SettingsRecord FileRecord() {
    const std::vector<uint8_t> bytes = FileBytes();
    EXPECT_EQ(bytes.size(), kRecordSize);
    if (bytes.size() != kRecordSize) return {};
    return DecodeRecord(std::span<const uint8_t, kRecordSize>(bytes.data(), kRecordSize));
  }
  // Another program's change of the file while the editor runs, by a rename
  // over it as a save makes it.
  static void ChangeFile(const std::function<void(SettingsRecord&)>& change) {
    SettingsRecord record = FileRecord();
    change(record);
    const RecordBytes bytes = EncodeRecord(record);
    std::ofstream("CHVOX.CFG.new", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), kRecordSize);
    std::filesystem::rename("CHVOX.CFG.new", "CHVOX.CFG");
  }

  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
};

TEST_F(ProgramTest, EscapeOnTheMenuSavesTheDefaultsAndSaysGoodbye) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  PosixStorage storage(files);
  device.Press(keys::kEscape);
  const ProgramExit end = RunProgram(state, storage, kSettingsFileName);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.standardError, "");

  SettingsRecord defaults;
  ApplyFirstRunDefaults(defaults);
  const RecordBytes expected = EncodeRecord(defaults);
  EXPECT_EQ(FileBytes(), std::vector<uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(test::TrimmedRow(state.console, 1), " Bye for now...");
  EXPECT_EQ(test::AttrAt(state.console, 2, 1), 0x0D);
  EXPECT_EQ(state.console.CursorRow(), 2);
  EXPECT_EQ(state.console.Attribute(), 0x07);
  EXPECT_EQ(device.BeepCount(), 0);
}

// A save whose last flush fails has still saved: the farewell and status 0
// as ever, and after them a warning on standard error.
TEST_F(ProgramTest, ASaveWhoseDirectoryFlushFailsSaysGoodbyeAndWarns) {
  ScriptedDevice device;
  State state(device);
  test::FaultyFileSystem files({test::CallKind::kSync, 2, EIO});  // the copy's, then the directory's
  PosixStorage storage(files);
  device.Type("2").Type("X").Press(keys::kEscape).Press(keys::kEscape);
  const ProgramExit end = RunProgram(state, storage, kSettingsFileName);
  EXPECT_TRUE(files.Fired());
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(test::TrimmedRow(state.console, 1), " Bye for now...");
  EXPECT_EQ(end.standardError,
            "chvoxcfg: warning: CHVOX.CFG: cannot flush its directory to disk: Input/output error; the settings are "
            "saved, but may not survive a power loss\n");
  const std::vector<uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(DecodeRecord(std::span<const uint8_t, kRecordSize>(bytes.data(), kRecordSize)).separator, "/***/X");
}

TEST_F(ProgramTest, EditsReachTheFileOnlyThroughTheMenusEscape) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  PosixStorage storage(files);
  device.Type("2").Type("X").Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, storage, kSettingsFileName).status, 0);
  const std::vector<uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(DecodeRecord(std::span<const uint8_t, kRecordSize>(bytes.data(), kRecordSize)).separator, "/***/X");
}

// A file named elsewhere is the one made, edited and saved: nothing lands
// in the directory the run started in but what was there.
TEST_F(ProgramTest, ANamedFileIsTheOneCreatedEditedAndSaved) {
  std::filesystem::create_directories("boards/two");
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  PosixStorage storage(files);
  device.Type("2").Type("X").Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, storage, "boards/two/alt.cfg").status, 0);
  std::ifstream in("boards/two/alt.cfg", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(DecodeRecord(std::span<const uint8_t, kRecordSize>(bytes.data(), kRecordSize)).separator, "/***/X");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) left.push_back(entry.path().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"./boards", "./boards/two", "./boards/two/alt.cfg"}));
}

// With the text colour screen shown, another program sets two colours: the
// one the person has not changed shows at once, the one the person changed
// stays as the person set it, on the screen and in the saved file.
TEST_F(ProgramTest, AChangeOnDiskShowsAtOnceAndThePersonsChangeIsSaved) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  PosixStorage storage(files);
  uint8_t text = 0, heading = 0;
  device.Type("3").Press(keys::kRight);  // the bulletin text's colour 13 made 14
  device.ChangeOnDisk([] {
    ChangeFile([](SettingsRecord& r) {
      r.fgText = 12;
      r.fgHeading = 9;
    });
  });
  device.Look([&] {
    text = test::AttrAt(state.console, 4, 15) & 0x0F;
    heading = test::AttrAt(state.console, 5, 12) & 0x0F;
  });
  device.Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, storage, kSettingsFileName).status, 0);
  EXPECT_EQ(text, 14);
  EXPECT_EQ(heading, 9);
  const SettingsRecord saved = FileRecord();
  EXPECT_EQ(saved.fgText, 14);
  EXPECT_EQ(saved.fgHeading, 9);
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// The menu shows no setting, but takes what changed for the screen opened next.
TEST_F(ProgramTest, AChangeOnDiskWhileOnTheMenuShowsOnTheNextScreen) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  PosixStorage storage(files);
  uint8_t text = 0;
  device.ChangeOnDisk([] { ChangeFile([](SettingsRecord& r) { r.fgText = 12; }); }).Type("3");
  device.Look([&] { text = test::AttrAt(state.console, 4, 15) & 0x0F; });
  device.Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, storage, kSettingsFileName).status, 0);
  EXPECT_EQ(text, 12);
  EXPECT_EQ(FileRecord().fgText, 12);
}

// What the person does after a change was taken starts from it: a colour
// the file changed from 13 to 12 and the person then raised back to 13 is
// the person's 13 at the save, as the screen shows, and not the file's 12.
TEST_F(ProgramTest, TheSaveWritesWhatTheScreenShowsAfterAChangeOnDisk) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  PosixStorage storage(files);
  device.ChangeOnDisk([] { ChangeFile([](SettingsRecord& r) { r.fgText = 12; }); });
  device.Type("3").Press(keys::kRight).Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, storage, kSettingsFileName).status, 0);
  EXPECT_EQ(test::AttrAt(state.console, 1, 1), 0x0D);  // the farewell: the run went through
  EXPECT_EQ(FileRecord().fgText, 13);
}

// A file gone meanwhile changes nothing on the screens; the save makes it
// anew with what the person sees.
TEST_F(ProgramTest, AFileRemovedWhileTheEditorRunsChangesNothingAndIsSavedAgain) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  PosixStorage storage(files);
  uint8_t text = 0;
  device.Type("3").Press(keys::kRight);
  device.ChangeOnDisk([] { std::filesystem::remove("CHVOX.CFG"); });
  device.Look([&] { text = test::AttrAt(state.console, 4, 15) & 0x0F; });
  device.Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, storage, kSettingsFileName).status, 0);
  EXPECT_EQ(text, 14);
  SettingsRecord expected;
  ApplyFirstRunDefaults(expected);
  expected.fgText = 14;
  EXPECT_EQ(FileRecord(), expected);
}

// Ctrl-Break on a screen, after an edit: the run ends there through the
// host, "^C" and status 255, and the file keeps what the start made of it.
TEST_F(ProgramTest, ABreakEndsTheRunUnsavedWithCtrlBreaksClosingLines) {
  ScriptedDevice host;
  State state(host.device());
  PosixFileSystem files;
  PosixStorage storage(files);
  host.Type("2").Type("X").Break().Press(keys::kEscape).Press(keys::kEscape);
  const ProgramExit end = RunOnHost(host, state.console, [&] { return RunProgram(state, storage, kSettingsFileName); });
  EXPECT_EQ(end.status, 255);
  EXPECT_EQ(host.ClosingLines(), "^C\n");
  EXPECT_EQ(end.standardError, "");
  SettingsRecord defaults;
  ApplyFirstRunDefaults(defaults);
  const RecordBytes expected = EncodeRecord(defaults);
  EXPECT_EQ(FileBytes(), std::vector<uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(host.KeysLeft(), 2U);
}

}  // namespace
}  // namespace chvox
