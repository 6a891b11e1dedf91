/*
 * Compares a settings file's size and bytes with what the settings table allows and describes each
 * mismatch as a Finding. CheckFile settles the size first, because without a whole record there
 * are no fields to check. It then walks kSettings, sending texts to CheckText, which works on the
 * raw bytes, and other kinds to CheckNumber, which works on the decoded record. Both append to one
 * list, so a size finding comes first and the rest follow in table order.
 */
#include "ctl/checks.h"

#include <algorithm>
#include <array>

#include "ctl/text_codec.h"

namespace chvox::ctl {
namespace {

struct FindingName {
  FindingKind kind;
  std::string_view code;
};
constexpr std::array kFindingNames{
    FindingName{FindingKind::kSize, "size"},
    FindingName{FindingKind::kLength, "length"},
    FindingName{FindingKind::kYesNo, "yes-no"},
    FindingName{FindingKind::kColorRange, "colour-range"},
    FindingName{FindingKind::kControlBytes, "control-bytes"},
    FindingName{FindingKind::kBytesAfterText, "bytes-after-text"},
};

std::string Plural(size_t count, std::string_view one) {
  return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

// The field is a length byte at s.offset and then s.capacity bytes of text. With a capacity of 10
// and a length byte of 12, the length is reported and clamped to 10, so the control scan covers
// all 10 bytes and the scan after the text covers none.
void CheckText(const RecordBytes& bytes, const Setting& s, std::vector<Finding>& out) {
  const size_t stored = bytes[s.offset];
  if (stored > s.capacity) {
    out.push_back({FindingKind::kLength, &s, s.offset,
                   "length byte " + std::to_string(stored) + " is above its capacity " + std::to_string(s.capacity) +
                       "; it reads as " + Plural(s.capacity, "character")});
  }
  // Without the clamp, the scans below would run past this field into the bytes that follow it.
  const size_t length = std::min(stored, s.capacity);
  const size_t first = s.offset + 1;
  const auto text = bytes.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = text + static_cast<std::ptrdiff_t>(length);
  if (const auto control = std::find_if(text, end, IsControl); control != end) {
    const auto count = static_cast<size_t>(std::count_if(control, end, IsControl));
    // The offset counts from the start of the file and the character from 1 within the text: for a
    // field at offset 20, a control byte just after the length byte is offset 21, character 1.
    out.push_back({FindingKind::kControlBytes, &s, static_cast<size_t>(control - bytes.begin()),
                   Plural(count, "control byte") + " in the text, the first " + std::to_string(*control) +
                       " at character " + std::to_string(control - text + 1)});
  }
  const auto fieldEnd = text + static_cast<std::ptrdiff_t>(s.capacity);
  const auto nonZero = [](uint8_t b) { return b != 0; };
  if (const auto junk = std::find_if(end, fieldEnd, nonZero); junk != fieldEnd) {
    // Zeros between leftovers are not counted: 0 65 0 66 after the text gives 2, from the offset
    // of the 65.
    const auto count = static_cast<size_t>(std::count_if(junk, fieldEnd, nonZero));
    out.push_back(
        {FindingKind::kBytesAfterText, &s, static_cast<size_t>(junk - bytes.begin()),
         Plural(count, "non-zero byte") + " after the text, from offset " + std::to_string(junk - bytes.begin())});
  }
}

void CheckNumber(const SettingsRecord& record, const Setting& s, std::vector<Finding>& out) {
  const int32_t number = NumberOf(record, s);
  const Range range = RangeOf(s.kind);
  if (number >= range.min && number <= range.max) return;
  if (s.kind == SettingKind::kYesNo) {
    out.push_back({FindingKind::kYesNo, &s, s.offset,
                   "byte " + std::to_string(number) + " is neither 0 (no) nor 1 (yes); it reads as yes"});
  } else {
    out.push_back({FindingKind::kColorRange, &s, s.offset, OutsideText(s.kind, std::to_string(number))});
  }
}

}  // namespace

// A kind without a row in kFindingNames yields an empty code, so a new FindingKind needs a row
// there.
std::string_view FindingCode(FindingKind kind) {
  for (const FindingName& n : kFindingNames) {
    if (n.kind == kind) return n.code;
  }
  return {};
}

std::vector<Finding> CheckFile(const SettingsFile& file) {
  std::vector<Finding> out;
  if (!file.Whole()) {
    const std::string what =
        file.size < kRecordSize ? "the file holds " + Plural(file.size, "byte") + ", not " + std::to_string(kRecordSize)
                                : "only " + Plural(file.length, "byte") + " of the file could be read";
    out.push_back({FindingKind::kSize, nullptr, 0, what + ": chvoxcfg would beep and use the recovery set"});
    return out;
  }
  // Extra bytes leave the record itself whole, so the field checks still run. The offset is that
  // of the first byte past the record.
  if (file.size != kRecordSize) {
    out.push_back({FindingKind::kSize, nullptr, kRecordSize,
                   "the file holds " + Plural(file.size, "byte") + ", not " + std::to_string(kRecordSize) +
                       ": chvoxcfg reads the first " + std::to_string(kRecordSize) +
                       " and its next save drops the rest"});
  }
  const SettingsRecord record = DecodeRecord(file.bytes);
  for (const Setting& s : kSettings) {
    if (s.kind == SettingKind::kText) {
      CheckText(file.bytes, s, out);
    } else {
      CheckNumber(record, s, out);
    }
  }
  return out;
}

}  // namespace chvox::ctl
