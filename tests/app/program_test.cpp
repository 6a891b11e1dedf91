#include "app/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/host.h"
#include "posix/posix_file_system.h"
#include "settings/faulty_file_system.h"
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

  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
};

TEST_F(ProgramTest, EscapeOnTheMenuSavesTheDefaultsAndSaysGoodbye) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  device.Press(keys::kEscape);
  const ProgramExit end = RunProgram(state, files, kSettingsFileName);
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
  device.Type("2").Type("X").Press(keys::kEscape).Press(keys::kEscape);
  const ProgramExit end = RunProgram(state, files, kSettingsFileName);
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
  device.Type("2").Type("X").Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, files, kSettingsFileName).status, 0);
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
  device.Type("2").Type("X").Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, files, "boards/two/alt.cfg").status, 0);
  std::ifstream in("boards/two/alt.cfg", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(DecodeRecord(std::span<const uint8_t, kRecordSize>(bytes.data(), kRecordSize)).separator, "/***/X");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) left.push_back(entry.path().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"./boards", "./boards/two", "./boards/two/alt.cfg"}));
}

// Ctrl-Break on a screen, after an edit: the run ends there through the
// host, "^C" and status 255, and the file keeps what the start made of it.
TEST_F(ProgramTest, ABreakEndsTheRunUnsavedWithCtrlBreaksClosingLines) {
  ScriptedDevice host;
  State state(host.device());
  PosixFileSystem files;
  host.Type("2").Type("X").Break().Press(keys::kEscape).Press(keys::kEscape);
  const ProgramExit end = RunOnHost(host, state.console, [&] { return RunProgram(state, files, kSettingsFileName); });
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
