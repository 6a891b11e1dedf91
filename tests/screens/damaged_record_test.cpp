/*
 * Runs the general options and string settings screens on records decoded from implausible bytes
 * and checks that walking through them changes nothing. Each visit gets a fresh device and State,
 * queues its keys with Escape last, runs the screen, then compares both the record and its encoded
 * form. A second test puts one such record on the general options screen and reads back the cells
 * it drew.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/screens.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::RowText;

// Records a damaged file could hold: length bytes over the capacity, control
// bytes and code page 437 graphics in the texts, Yes/No bytes other than 0 and 1,
// counts at any value.
std::vector<RecordBytes> DamagedRecords() {
  std::vector<RecordBytes> records;
  // Each fill serves as length, text and count at once. 7, 8, 10 and 13 are lengths outputPath can
  // hold, while 178 and 255 exceed its 66.
  for (uint8_t fill : {0xFF, 0x0A, 0x0D, 0x08, 0x07, 0xB2}) {
    RecordBytes bytes;
    bytes.fill(fill);
    records.push_back(bytes);
  }
  RecordBytes mixed;
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<uint8_t>(i * 151 + 7);
  mixed[0] = 200;     // outputPath, capacity 66
  mixed[67] = 80;     // separator, capacity 79
  mixed[255] = 79;    // moreMessage, full
  mixed[337] = 2;     // useHostMorePrompt
  mixed[338] = 255;   // disableStopKey
  // Low byte first: 0x9C40 is 40000.
  mixed[339] = 0x40;  // bulletinsBeforeStop 40000
  mixed[340] = 0x9C;
  records.push_back(mixed);
  return records;
}

struct Visit {
  const char* name;
  void (*screen)(State&);
  std::vector<Key> keys;
};

TEST(DamagedRecordTest, WhatTheOperatorLeavesAloneIsSavedBackUnchanged) {
  // Twelve Downs go round the six items twice. Seven Ups wrap from item 1 to 6, climb back to 1
  // and wrap again.
  const Visit visits[] = {
      {"general options, Escape at once", GeneralOptionsScreen, {}},
      {"general options, every item visited twice", GeneralOptionsScreen, std::vector<Key>(12, keys::kDown)},
      {"general options, every item visited upwards", GeneralOptionsScreen, std::vector<Key>(7, keys::kUp)},
      {"string settings, Escape at once", StringSettingsScreen, {}},
      {"string settings, every item visited", StringSettingsScreen, {keys::kDown, keys::kDown, keys::kDown, keys::kUp}},
  };
  for (const RecordBytes& bytes : DamagedRecords()) {
    const SettingsRecord loaded = DecodeRecord(bytes);
    for (const Visit& v : visits) {
      ScriptedDevice device;
      State state(device);
      state.settings = loaded;
      for (const Key& key : v.keys) device.Press(key);
      device.Press(keys::kEscape);
      v.screen(state);
      // bytes[0] is a length, so the label takes the next byte, which differs in all seven records
      // (158 in the mixed one).
      const std::string label = std::string(v.name) + ", record starting " + std::to_string(bytes[1]);
      EXPECT_EQ(state.settings, loaded) << label;
      EXPECT_EQ(EncodeRecord(state.settings), EncodeRecord(loaded)) << label;
      EXPECT_EQ(device.KeysLeft(), 0u) << label;
      EXPECT_EQ(device.ExhaustedReads(), 0) << label;
    }
  }
}

TEST(DamagedRecordTest, OddYesNoBytesAndLargeCountsAreShownAsTheyRead) {
  RecordBytes bytes = DamagedRecords().back();
  ScriptedDevice device;
  State state(device);
  state.settings = DecodeRecord(bytes);
  state.settings.moreMessage = "more";  // keeps the rows prompt on one row
  device.Press(keys::kEscape);
  GeneralOptionsScreen(state);
  EXPECT_EQ(RowText(state.console, 3, 61, 63), "Yes");
  EXPECT_EQ(RowText(state.console, 4, 61, 63), "Yes");
  EXPECT_EQ(RowText(state.console, 7, 1, 5), "40000");
  // Both bytes display as Yes yet must not be normalised to 1.
  EXPECT_EQ(state.settings.useHostMorePrompt, 2);
  EXPECT_EQ(state.settings.disableStopKey, 255);
  EXPECT_EQ(state.settings.outputPath.size(), 66u);
}

}  // namespace
}  // namespace chvox
