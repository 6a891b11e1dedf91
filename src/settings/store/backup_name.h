#pragma once
// The name of the copy a change keeps of the file it replaces, from the
// local time the program gives: "CHVOX.CFG.20250314-093005~", a name
// Windows takes as well, and sorting as the copies were made.
#include <cstdint>
#include <string>
#include <string_view>

namespace chvox {

struct LocalTime {
  int32_t year = 1970;
  uint8_t month = 1;  // 1 to 12
  uint8_t day = 1;    // 1 to 31
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;  // up to 60, a leap second
};

// `file`'s backup at `time`; `taken` names already taken at that second
// put ".1", ".2", ... before the "~".
std::string BackupName(std::string_view file, const LocalTime& time, unsigned taken);

}  // namespace chvox
