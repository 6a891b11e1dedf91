#pragma once
// The 343-byte settings record shared with the bulletin compiler.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace chvox {

inline constexpr size_t kRecordSize = 343;
using RecordBytes = std::array<uint8_t, kRecordSize>;

// Texts hold code page 437 bytes; each fits its field's capacity when encoded.
struct SettingsRecord {
  std::string outputPath;  // capacity 66
  std::string separator;   // capacity 79
  int16_t fgContinue = 0;
  int16_t fgText = 0;
  int16_t fgHeading = 0;
  int16_t fgLine = 0;
  int16_t fgDate = 0;
  int16_t fgBox = 0;
  int16_t fgMore = 0;
  int16_t bgText = 0;
  int16_t bgHeading = 0;
  int16_t bgLine = 0;
  int16_t bgDate = 0;
  int16_t bgBox = 0;
  int16_t bgContinue = 0;
  int16_t bgMore = 0;
  std::string continueMessage;  // capacity 79
  std::string moreMessage;      // capacity 79
  uint16_t rowsBeforeMore = 0;
  uint8_t useHostMorePrompt = 0;  // 0 No, any other byte Yes (kept as stored)
  uint8_t disableStopKey = 0;
  uint16_t bulletinsBeforeStop = 0;
  std::string ansiCodeChar;  // capacity 1

  bool operator==(const SettingsRecord&) const = default;
};

inline constexpr size_t kOutputPathCapacity = 66;
inline constexpr size_t kMessageCapacity = 79;
inline constexpr size_t kAnsiCodeCharCapacity = 1;

// A length byte above the field's capacity reads as the full capacity.
SettingsRecord DecodeRecord(std::span<const uint8_t, kRecordSize> bytes);
// Texts longer than their capacity are cut; bytes after a text are zeros.
RecordBytes EncodeRecord(const SettingsRecord& record);

void ApplyFirstRunDefaults(SettingsRecord& record);
void ApplyRecoveryDefaults(SettingsRecord& record);

}  // namespace chvox
