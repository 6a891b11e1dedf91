// The settings codec against any file content: the first 343 bytes of the input
// are the record as read from disk (short inputs padded with zeros); any bytes
// beyond it become five texts of up to 255 bytes (each a length byte, then the
// bytes) that the encoder must cut to their fields.
#include <algorithm>
#include <array>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "settings/store/settings_record.h"

namespace {

using namespace chvox;

struct TextLayout {
  size_t offset;
  size_t capacity;
  std::string SettingsRecord::*member;
};

// Where the file keeps its texts, stated here apart from the codec's own table.
constexpr std::array kTexts{
    TextLayout{0, 66, &SettingsRecord::outputPath},        TextLayout{67, 79, &SettingsRecord::separator},
    TextLayout{175, 79, &SettingsRecord::continueMessage}, TextLayout{255, 79, &SettingsRecord::moreMessage},
    TextLayout{341, 1, &SettingsRecord::ansiCodeChar},
};

// Every byte the compiler reads must survive decode and encode: numbers and
// Yes/No bytes as they were, a length byte clamped to its capacity, the text
// up to that length, and zeros after it.
void RequireSameSignificantBytes(const RecordBytes& read, const RecordBytes& written) {
  std::array<bool, kRecordSize> inText{};
  for (const TextLayout& t : kTexts) {
    const size_t length = std::min<size_t>(read[t.offset], t.capacity);
    FUZZ_REQUIRE(written[t.offset] == length);
    for (size_t k = 0; k < t.capacity; ++k) {
      const size_t i = t.offset + 1 + k;
      FUZZ_REQUIRE(written[i] == (k < length ? read[i] : 0));
    }
    std::fill_n(inText.begin() + static_cast<std::ptrdiff_t>(t.offset), t.capacity + 1, true);
  }
  for (size_t i = 0; i < kRecordSize; ++i) {
    if (!inText[i]) FUZZ_REQUIRE(written[i] == read[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordBytes read{};
  const size_t recordBytes = std::min(size, kRecordSize);
  std::copy_n(data, recordBytes, read.begin());

  const SettingsRecord record = DecodeRecord(read);
  for (const TextLayout& t : kTexts) FUZZ_REQUIRE((record.*t.member).size() <= t.capacity);
  const RecordBytes written = EncodeRecord(record);
  static_assert(std::tuple_size_v<RecordBytes> == 343);
  RequireSameSignificantBytes(read, written);
  FUZZ_REQUIRE(DecodeRecord(written) == record);
  FUZZ_REQUIRE(EncodeRecord(DecodeRecord(written)) == written);

  // Texts of any length: the file keeps the first capacity bytes of each.
  fuzz::ByteReader rest({data + recordBytes, size - recordBytes});
  if (rest.Empty()) return 0;
  SettingsRecord edited = record;
  for (const TextLayout& t : kTexts) edited.*t.member = rest.Text();
  SettingsRecord expected = edited;
  for (const TextLayout& t : kTexts) (expected.*t.member).resize(std::min((edited.*t.member).size(), t.capacity));
  const RecordBytes cut = EncodeRecord(edited);
  FUZZ_REQUIRE(DecodeRecord(cut) == expected);
  FUZZ_REQUIRE(EncodeRecord(expected) == cut);
  return 0;
}
