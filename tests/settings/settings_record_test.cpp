/*
 * Checks the settings record's byte layout by running EncodeRecord and DecodeRecord against
 * fixture bytes and hand-written ones. Defaults and stored numbers are compared in both
 * directions. The text tests walk one table of field positions and cover the ends of the length
 * range: a length byte beyond the capacity, a string too long to store, and junk behind a short
 * text.
 */
#include "settings/store/settings_record.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/record_fixture.h"

namespace chvox {
namespace {

using namespace std::string_view_literals;

SettingsRecord Decoded(const RecordBytes& bytes) { return DecodeRecord(bytes); }

TEST(SettingsRecordTest, DefaultSetsMatchTheFileLayoutByteForByte) {
  SettingsRecord firstRun;
  ApplyFirstRunDefaults(firstRun);
  SettingsRecord recovery;
  ApplyRecoveryDefaults(recovery);

  // Each direction is compared with the fixture bytes by itself, since a mistake shared by encoder
  // and decoder would cancel out in a plain round trip.
  EXPECT_EQ(EncodeRecord(firstRun), test::FirstRunBytes());
  EXPECT_EQ(EncodeRecord(recovery), test::RecoveryBytes());
  EXPECT_EQ(Decoded(test::FirstRunBytes()), firstRun);
  EXPECT_EQ(Decoded(test::RecoveryBytes()), recovery);

  EXPECT_EQ(firstRun.outputPath, "C:\\SBBS\\TEXT\\");
  EXPECT_EQ(recovery.fgDate, 14);
  EXPECT_EQ(recovery.bgMore, 0);
}

TEST(SettingsRecordTest, ApplyingDefaultsResetsEveryField) {
  // The sv suffix keeps the zero byte inside the second patch; as a plain C string it would end
  // after 05. The record starts with values set in texts, numbers and Yes/No bytes, so a default
  // that is not applied to one of them shows in the encoded bytes.
  SettingsRecord record = Decoded(test::Patched({{0, "\xFF"sv}, {161, "\x05\x00\x06"sv}, {337, "\x01\x01\x07"sv}}));
  ApplyRecoveryDefaults(record);
  EXPECT_EQ(EncodeRecord(record), test::RecoveryBytes());
}

// The length byte stands at offset and the text in the capacity bytes after it, so the separator
// takes bytes 67 to 146.
struct TextFieldCase {
  size_t offset;
  size_t capacity;
  std::string SettingsRecord::*member;
};

constexpr TextFieldCase kTextFields[] = {
    {0, 66, &SettingsRecord::outputPath},        {67, 79, &SettingsRecord::separator},
    {175, 79, &SettingsRecord::continueMessage}, {255, 79, &SettingsRecord::moreMessage},
    {341, 1, &SettingsRecord::ansiCodeChar},
};

// A damaged file: the length byte claims more than the field holds.
TEST(SettingsRecordTest, LengthAboveCapacityReadsAsTheFullCapacity) {
  for (const TextFieldCase& field : kTextFields) {
    SCOPED_TRACE(field.offset);
    for (const uint8_t length : {static_cast<uint8_t>(field.capacity + 1), uint8_t{255}}) {
      RecordBytes bytes{};
      bytes[field.offset] = length;
      // Letters that change at each position reveal a text read one byte off: i = 1 gives 'B', the
      // front expected below, while the length byte itself is never a letter of the text.
      for (size_t i = 1; i <= field.capacity; ++i) bytes[field.offset + i] = static_cast<uint8_t>('A' + i % 26);
      const SettingsRecord record = Decoded(bytes);
      const std::string& text = record.*field.member;
      ASSERT_EQ(text.size(), field.capacity);
      EXPECT_EQ(text.front(), 'B');
      EXPECT_EQ(static_cast<uint8_t>(text.back()), bytes[field.offset + field.capacity]);
      // Written back, the field holds its capacity's worth of the same bytes.
      const RecordBytes again = EncodeRecord(record);
      EXPECT_EQ(again[field.offset], field.capacity);
      EXPECT_TRUE(std::equal(bytes.begin() + field.offset + 1, bytes.begin() + field.offset + 1 + field.capacity,
                             again.begin() + field.offset + 1));
    }
  }
}

TEST(SettingsRecordTest, TextsAreCutToCapacityAndFollowedByZeros) {
  for (const TextFieldCase& field : kTextFields) {
    SCOPED_TRACE(field.offset);
    SettingsRecord record;
    record.*field.member = std::string(200, '\xB3');
    const RecordBytes bytes = EncodeRecord(record);
    EXPECT_EQ(bytes[field.offset], field.capacity);
    EXPECT_EQ(bytes[field.offset + field.capacity], 0xB3);

    // Junk after a short text is not part of it, and is written back as zeros.
    RecordBytes junk{};
    junk[field.offset] = 1;
    for (size_t i = 1; i <= field.capacity; ++i) junk[field.offset + i] = 0xEE;
    const SettingsRecord shortText = Decoded(junk);
    EXPECT_EQ(shortText.*field.member, "\xEE");
    const RecordBytes clean = EncodeRecord(shortText);
    // Byte 1 is the text itself, so the zeros start at 2; for ansiCodeChar, with capacity 1, the
    // loop has nothing to check.
    for (size_t i = 2; i <= field.capacity; ++i) EXPECT_EQ(clean[field.offset + i], 0) << i;
  }
}

TEST(SettingsRecordTest, StoredValuesRoundTripUnchanged) {
  // Yes/No as stored (2 reads as Yes and stays 2), negative colours, full counts.
  const RecordBytes bytes = test::Patched({
      {147, "\xFF\xFF\x00\x80\xFE\xFF"sv},  // fgContinue -1, fgText -32768, fgHeading -2
      {173, "\x10\x00"sv},                  // bgMore 16
      {335, "\xFF\xFF\x02\x01\x34\x12"sv},  // rowsBeforeMore 65535, Yes/No 2 and 1, 0x1234
  });
  const SettingsRecord record = Decoded(bytes);
  EXPECT_EQ(record.fgContinue, -1);
  EXPECT_EQ(record.fgText, -32768);
  EXPECT_EQ(record.fgHeading, -2);
  EXPECT_EQ(record.bgMore, 16);
  // Counts are unsigned: the bytes FF FF that read as -1 in fgContinue are 65535 here.
  EXPECT_EQ(record.rowsBeforeMore, 65535);
  EXPECT_EQ(record.useHostMorePrompt, 2);
  EXPECT_EQ(record.disableStopKey, 1);
  // The low byte comes first, so 34 12 in the file is 0x1234.
  EXPECT_EQ(record.bulletinsBeforeStop, 0x1234);
  EXPECT_EQ(EncodeRecord(record), bytes);
}

}  // namespace
}  // namespace chvox
