#pragma once
// The two default sets as the bulletin compiler sees them, byte for byte,
// written out by hand so the codec is checked against the layout, not itself.
#include <string_view>
#include <utility>

#include "settings/store/settings_record.h"

namespace chvox::test {

using namespace std::string_view_literals;

struct BytePatch {
  size_t offset;
  std::string_view bytes;
};

// Everything not patched is zero: the bytes after each text and the fields
// both sets leave at 0 (backgrounds, Yes/No answers, bulletinsBeforeStop).
inline RecordBytes Patched(std::initializer_list<BytePatch> patches) {
  RecordBytes record{};
  for (const BytePatch& p : patches) {
    for (size_t i = 0; i < p.bytes.size(); ++i) record.at(p.offset + i) = static_cast<uint8_t>(p.bytes[i]);
  }
  return record;
}

inline RecordBytes DefaultsWithColours(std::string_view textColours) {
  return Patched({
      {0,
       "\x0D"
       "C:\\SBBS\\TEXT\\"sv},
      {67,
       "\x05"
       "/***/"sv},
      {147, textColours},
      {175,
       "\x1B"
       "Press ENTER to continue ..."sv},
      {255,
       "\x18"
       "Press ENTER for more ..."sv},
      {335, "\x18\x00"sv},
      {341,
       "\x01"
       "%"sv},
  });
}

// Text colours from offset 147: continue, text, heading, line, date, box, more.
inline RecordBytes FirstRunBytes() {
  return DefaultsWithColours("\x07\x00\x0D\x00\x0F\x00\x09\x00\x07\x00\x09\x00\x07\x00"sv);
}
inline RecordBytes RecoveryBytes() {
  return DefaultsWithColours("\x09\x00\x0B\x00\x0D\x00\x01\x00\x0E\x00\x01\x00\x09\x00"sv);
}

}  // namespace chvox::test
