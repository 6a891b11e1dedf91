#include "app/program.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/scripted_device.h"
#include "settings/settings_record.h"
#include "support/screen_text.h"

namespace chvox {
namespace {

// Runs each test in a fresh directory of its own.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/chvox-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  static std::vector<uint8_t> FileBytes() {
    std::ifstream in("CHVOX.CFG", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path dir_, previous_;
};

TEST_F(ProgramTest, EscapeOnTheMenuSavesTheDefaultsAndSaysGoodbye) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  device.Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, files), 0);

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

TEST_F(ProgramTest, EditsReachTheFileOnlyThroughTheMenusEscape) {
  ScriptedDevice device;
  State state(device);
  PosixFileSystem files;
  device.Type("2").Type("X").Press(keys::kEscape).Press(keys::kEscape);
  EXPECT_EQ(RunProgram(state, files), 0);
  const std::vector<uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(DecodeRecord(std::span<const uint8_t, kRecordSize>(bytes.data(), kRecordSize)).separator, "/***/X");
}

}  // namespace
}  // namespace chvox
