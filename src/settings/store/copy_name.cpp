/*
 * Makes the names of new copies and recognises them again. CopyWriter takes an entry apart from
 * its end, as the file's own name may hold dots, then has CopyName rebuild it to compare. Both use
 * the same constants, so a change of form reaches both.
 */
#include "settings/store/copy_name.h"

#include <algorithm>
#include <charconv>

namespace chvox {
namespace {

constexpr std::string_view kCopyPrefix = ".chvox-";
constexpr std::string_view kRandomDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr size_t kRandomLength = 8;
// The longest name a directory entry may have on the usual file systems.
constexpr size_t kNameMax = 255;

bool AllOf(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// At most `room` bytes of `name`, never ending inside a UTF-8 sequence: a
// system that names files in UTF-16 could not give a broken one back alike.
std::string_view Cut(std::string_view name, size_t room) {
  if (name.size() <= room) return name;
  // Looks at the first byte left out: a continuation byte there means the cut would split a
  // character, so the whole character goes.
  size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

std::string RandomPart(uint64_t bits) {
  std::string part;
  // Base-62 digits, lowest first: 63 gives "11000000".
  for (size_t i = 0; i < kRandomLength; ++i, bits /= kRandomDigits.size())
    part += kRandomDigits[bits % kRandomDigits.size()];
  return part;
}

std::string CopyName(const std::string& name, uint64_t writer, std::string_view random) {
  std::string suffix = ".";
  suffix.append(std::to_string(writer)).append(".").append(random);
  // For writer 4711 the suffix takes 14 bytes and the prefix 7, which leaves 234.
  const size_t room = kNameMax - kCopyPrefix.size() - suffix.size();
  return std::string(kCopyPrefix).append(Cut(name, room)).append(suffix);
}

std::optional<uint64_t> CopyWriter(const std::string& name, std::string_view entry) {
  if (!entry.starts_with(kCopyPrefix)) return std::nullopt;
  const size_t randomAt = entry.rfind('.');
  // At 0 the only dot is the prefix's own, and randomAt - 1 below would wrap round.
  if (randomAt == std::string_view::npos || randomAt == 0) return std::nullopt;
  const std::string_view random = entry.substr(randomAt + 1);
  if (random.size() != kRandomLength || !AllOf(random, kRandomDigits)) return std::nullopt;
  const size_t digitsAt = entry.rfind('.', randomAt - 1);
  if (digitsAt == std::string_view::npos) return std::nullopt;
  const std::string_view digits = entry.substr(digitsAt + 1, randomAt - digitsAt - 1);
  if (!AllOf(digits, "0123456789") || digits.front() == '0') return std::nullopt;
  uint64_t writer = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), writer);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  // Rebuilding the name turns away entries of other files and allows for a name that was cut
  // short.
  if (CopyName(name, writer, random) != entry) return std::nullopt;
  return writer;
}

}  // namespace chvox
