/*
 * Converts between the fixed-size byte image and a SettingsRecord, and fills a record from either
 * default set. Each job walks kSettings and reaches the members through the table's accessors, so
 * offsets and capacities come from the table alone. When coding, a setting's kind picks its byte
 * layout, so Decode and Encode must agree on each kind.
 */
#include "settings/store/settings_record.h"

#include <algorithm>

#include "settings/store/settings_table.h"

namespace chvox {
namespace {

uint16_t ReadWord(std::span<const uint8_t, kRecordSize> bytes, size_t offset) {
  // Low byte first: 0x2C then 0x01 reads as 300.
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void WriteWord(RecordBytes& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void Decode(std::span<const uint8_t, kRecordSize> bytes, const Setting& s, SettingsRecord& r) {
  switch (s.kind) {
    case SettingKind::kText: {
      // Keeps the copy inside the field: a length byte of 200 in a 79-character field gives 79.
      const size_t length = std::min<size_t>(bytes[s.offset], s.capacity);
      const auto* first = reinterpret_cast<const char*>(bytes.data() + s.offset + 1);
      TextOf(r, s) = std::string(first, length);
      break;
    }
    case SettingKind::kYesNo:
      SetNumber(r, s, bytes[s.offset]);
      break;
    case SettingKind::kCount:
      SetNumber(r, s, ReadWord(bytes, s.offset));
      break;
    case SettingKind::kTextColor:
    case SettingKind::kBackgroundColor:
      // The cast keeps the sign when widened to int32_t: 0xFFFF becomes -1, not 65535.
      SetNumber(r, s, static_cast<int16_t>(ReadWord(bytes, s.offset)));
      break;
  }
}

void Encode(const SettingsRecord& r, const Setting& s, RecordBytes& bytes) {
  switch (s.kind) {
    case SettingKind::kText: {
      const std::string& text = TextOf(r, s);
      const size_t length = std::min(text.size(), s.capacity);
      bytes[s.offset] = static_cast<uint8_t>(length);
      // Bytes after the text are not touched here; they are zero because EncodeRecord starts from
      // a cleared array.
      std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(s.offset + 1));
      break;
    }
    case SettingKind::kYesNo:
      bytes[s.offset] = static_cast<uint8_t>(NumberOf(r, s));
      break;
    default:
      // A negative colour wraps to two's complement, so -1 is stored as 0xFFFF and decodes to -1
      // again.
      WriteWord(bytes, s.offset, static_cast<uint16_t>(NumberOf(r, s)));
      break;
  }
}

// `set` selects the table's default column to copy; whatever the record held before is discarded.
void ApplyDefaults(SettingsRecord& record, DefaultValue Setting::*set) {
  record = SettingsRecord{};
  for (const Setting& s : kSettings) {
    const DefaultValue& value = s.*set;
    if (s.kind == SettingKind::kText) {
      TextOf(record, s) = std::string(value.text);
    } else {
      SetNumber(record, s, value.number);
    }
  }
}

}  // namespace

SettingsRecord DecodeRecord(std::span<const uint8_t, kRecordSize> bytes) {
  SettingsRecord r;
  for (const Setting& s : kSettings) Decode(bytes, s, r);
  return r;
}

RecordBytes EncodeRecord(const SettingsRecord& r) {
  RecordBytes bytes{};
  for (const Setting& s : kSettings) Encode(r, s, bytes);
  return bytes;
}

void ApplyFirstRunDefaults(SettingsRecord& record) { ApplyDefaults(record, &Setting::firstRun); }

void ApplyRecoveryDefaults(SettingsRecord& record) { ApplyDefaults(record, &Setting::recovery); }

}  // namespace chvox
