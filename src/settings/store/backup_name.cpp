/*
 * Builds a backup's name by appending zero-padded date and time fields, so that one file's backups
 * sort by time as plain text.
 */
#include "settings/store/backup_name.h"

namespace chvox {
namespace {

// At least `width` digits, zeros in front.
std::string Digits(int64_t number, size_t width) {
  std::string digits = std::to_string(number);
  // Pads but never cuts: 7 at width 2 becomes "07", while a longer number keeps its digits.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

std::string BackupName(std::string_view file, const LocalTime& time, unsigned taken) {
  std::string name(file);
  name.append(".")
      .append(Digits(time.year, 4))
      .append(Digits(time.month, 2))
      .append(Digits(time.day, 2))
      .append("-")
      .append(Digits(time.hour, 2))
      .append(Digits(time.minute, 2))
      .append(Digits(time.second, 2));
  if (taken > 0) name.append(".").append(std::to_string(taken));
  return name + "~";
}

}  // namespace chvox
