#include "settings/posix/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "settings/store/settings_record.h"

namespace chvox {
namespace {

// A new copy, while it has a name, has one that only this program makes:
// its own prefix, the file's name, the writer's process number and a random
// part. The file's name is cut short where the whole would be longer than a
// directory entry may be. A name a person gave a copy of theirs
// ("CHVOX.CFG.2024.tmp") is never of this form, so the clean-up can tell the
// program's leftovers by the name alone: the copy becomes the file, so no
// mark may go into its bytes or its attributes.
constexpr std::string_view kCopyPrefix = ".chvox-";
constexpr std::string_view kRandomDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr size_t kRandomLength = 8;
// The longest name a directory entry may have on the usual file systems.
constexpr size_t kNameMax = 255;

bool AllOf(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// The writer of a leftover of this file's, or nothing when `entry` is not one.
std::optional<pid_t> LeftoverWriter(const std::string& name, std::string_view entry) {
  if (!entry.starts_with(kCopyPrefix)) return std::nullopt;
  const size_t randomAt = entry.rfind('.');
  if (randomAt == std::string_view::npos) return std::nullopt;
  const std::string_view random = entry.substr(randomAt + 1);
  if (random.size() != kRandomLength || !AllOf(random, kRandomDigits)) return std::nullopt;
  const size_t digitsAt = entry.rfind('.', randomAt - 1);
  if (digitsAt == std::string_view::npos) return std::nullopt;
  const std::string_view digits = entry.substr(digitsAt + 1, randomAt - digitsAt - 1);
  if (!AllOf(digits, "0123456789") || digits.front() == '0') return std::nullopt;
  pid_t writer = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), writer);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (TemporaryName(name, writer, random) != entry) return std::nullopt;
  return writer;
}

}  // namespace

std::string RandomPart(uint64_t bits) {
  std::string part;
  for (size_t i = 0; i < kRandomLength; ++i, bits /= kRandomDigits.size())
    part += kRandomDigits[bits % kRandomDigits.size()];
  return part;
}

std::string TemporaryName(const std::string& name, pid_t writer, std::string_view random) {
  std::string suffix = ".";
  suffix.append(std::to_string(writer)).append(".").append(random);
  const size_t room = kNameMax - kCopyPrefix.size() - suffix.size();
  return std::string(kCopyPrefix) + name.substr(0, std::min(name.size(), room)) + suffix;
}

void RemoveLeftovers(FileSystem& files, const Target& target) {
  std::vector<std::string> entries;
  if (files.ListDirectory(target.directory.get(), entries) < 0) return;
  const pid_t self = files.ProcessId();
  for (const std::string& entry : entries) {
    const std::optional<pid_t> writer = LeftoverWriter(target.name, entry);
    // This process has made no copy yet, so one in its name is a dead one's.
    if (!writer || (*writer != self && !files.ProcessGone(*writer))) continue;
    struct stat info {};
    if (files.StatAt(target.directory.get(), entry, info, AT_SYMLINK_NOFOLLOW) < 0 || !S_ISREG(info.st_mode) ||
        info.st_nlink != 1 || info.st_size > static_cast<off_t>(kRecordSize))
      continue;
    files.UnlinkAt(target.directory.get(), entry);
  }
}

}  // namespace chvox
