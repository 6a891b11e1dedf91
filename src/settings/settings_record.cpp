/*
 * Turns the settings record into its fixed-size bytes and back. Four tables pair a byte offset
 * with a member, and DecodeRecord and EncodeRecord both walk them, so reading and writing cannot
 * disagree about the layout. The two default sets share one filling function and differ only in
 * their foreground colours.
 */
#include "settings/settings_record.h"

#include <algorithm>

namespace chvox {
namespace {

// A text is stored as one length byte at the offset, then room for `capacity` characters.
struct TextField {
  size_t offset;
  size_t capacity;
  std::string SettingsRecord::*member;
};
struct ColourField {
  size_t offset;
  int16_t SettingsRecord::*member;
};
struct CountField {
  size_t offset;
  uint16_t SettingsRecord::*member;
};
struct YesNoField {
  size_t offset;
  uint8_t SettingsRecord::*member;
};

// Fields must not overlap: the separator's length byte sits at 67 and the colours start at 147,
// which leaves its text at most 79 bytes.
constexpr std::array kTextFields{
    TextField{0, kOutputPathCapacity, &SettingsRecord::outputPath},
    TextField{67, kMessageCapacity, &SettingsRecord::separator},
    TextField{175, kMessageCapacity, &SettingsRecord::continueMessage},
    TextField{255, kMessageCapacity, &SettingsRecord::moreMessage},
    TextField{341, kAnsiCodeCharCapacity, &SettingsRecord::ansiCodeChar},
};

// The text colours run continue-message first, the backgrounds continue-message
// sixth: the compiler reads them in this order.
constexpr std::array kColourFields{
    ColourField{147, &SettingsRecord::fgContinue}, ColourField{149, &SettingsRecord::fgText},
    ColourField{151, &SettingsRecord::fgHeading},  ColourField{153, &SettingsRecord::fgLine},
    ColourField{155, &SettingsRecord::fgDate},     ColourField{157, &SettingsRecord::fgBox},
    ColourField{159, &SettingsRecord::fgMore},     ColourField{161, &SettingsRecord::bgText},
    ColourField{163, &SettingsRecord::bgHeading},  ColourField{165, &SettingsRecord::bgLine},
    ColourField{167, &SettingsRecord::bgDate},     ColourField{169, &SettingsRecord::bgBox},
    ColourField{171, &SettingsRecord::bgContinue}, ColourField{173, &SettingsRecord::bgMore},
};

constexpr std::array kCountFields{
    CountField{335, &SettingsRecord::rowsBeforeMore},
    CountField{339, &SettingsRecord::bulletinsBeforeStop},
};

constexpr std::array kYesNoFields{
    YesNoField{337, &SettingsRecord::useHostMorePrompt},
    YesNoField{338, &SettingsRecord::disableStopKey},
};

// Low byte first: 0x2C then 0x01 reads as 0x012C, which is 300. The byte at offset + 1 must lie in
// the record too.
uint16_t ReadWord(std::span<const uint8_t, kRecordSize> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void WriteWord(RecordBytes& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// One default set: the texts are the same in both, the colours differ.
struct DefaultSet {
  // Both sets are given by position, so reordering these members would silently swap colours.
  int16_t fgContinue, fgText, fgHeading, fgLine, fgDate, fgBox, fgMore;
};

void ApplyDefaults(SettingsRecord& r, const DefaultSet& set) {
  // Clears what the record held; members not assigned below, such as the backgrounds, keep
  // SettingsRecord's own initial values.
  r = SettingsRecord{};
  r.outputPath = "C:\\SBBS\\TEXT\\";
  r.separator = "/***/";
  r.fgContinue = set.fgContinue;
  r.fgText = set.fgText;
  r.fgHeading = set.fgHeading;
  r.fgLine = set.fgLine;
  r.fgDate = set.fgDate;
  r.fgBox = set.fgBox;
  r.fgMore = set.fgMore;
  r.continueMessage = "Press ENTER to continue ...";
  r.moreMessage = "Press ENTER for more ...";
  r.rowsBeforeMore = 24;
  r.ansiCodeChar = "%";
}

}  // namespace

SettingsRecord DecodeRecord(std::span<const uint8_t, kRecordSize> bytes) {
  SettingsRecord r;
  for (const auto& f : kTextFields) {
    // A length byte beyond the capacity is cut to it, so a damaged record cannot pull in the next
    // field's bytes.
    const size_t length = std::min<size_t>(bytes[f.offset], f.capacity);
    const auto* first = reinterpret_cast<const char*>(bytes.data() + f.offset + 1);
    r.*f.member = std::string(first, length);
  }
  // The cast brings back the sign: bytes FF FF read as 0xFFFF and become -1.
  for (const auto& f : kColourFields) r.*f.member = static_cast<int16_t>(ReadWord(bytes, f.offset));
  for (const auto& f : kCountFields) r.*f.member = ReadWord(bytes, f.offset);
  for (const auto& f : kYesNoFields) r.*f.member = bytes[f.offset];
  return r;
}

RecordBytes EncodeRecord(const SettingsRecord& r) {
  // Starting from zeros leaves no stray bytes past the end of a short text.
  RecordBytes bytes{};
  for (const auto& f : kTextFields) {
    const std::string& text = r.*f.member;
    // A text longer than its field loses its end without notice.
    const size_t length = std::min(text.size(), f.capacity);
    bytes[f.offset] = static_cast<uint8_t>(length);
    std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(f.offset + 1));
  }
  for (const auto& f : kColourFields) WriteWord(bytes, f.offset, static_cast<uint16_t>(r.*f.member));
  for (const auto& f : kCountFields) WriteWord(bytes, f.offset, r.*f.member);
  for (const auto& f : kYesNoFields) bytes[f.offset] = r.*f.member;
  return bytes;
}

void ApplyFirstRunDefaults(SettingsRecord& record) { ApplyDefaults(record, {7, 13, 15, 9, 7, 9, 7}); }

void ApplyRecoveryDefaults(SettingsRecord& record) { ApplyDefaults(record, {9, 11, 13, 1, 14, 1, 9}); }

}  // namespace chvox
