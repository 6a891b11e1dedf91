#include "settings/windows/leftovers.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "settings/store/copy_name.h"
#include "settings/store/settings_record.h"
#include "settings/windows/opened_file.h"

namespace chvox {
namespace {

// A file as a new copy is: no directory, no link, one name, a record at most.
bool IsCopyLike(win32::Files& files, const std::string& path) {
  uint32_t attributes = 0;
  if (files.Attributes(path, attributes) != win32::kNoError ||
      (attributes & (win32::kAttributeDirectory | win32::kAttributeReparsePoint)) != 0)
    return false;
  const NameHolds holds = WhatTheNameHolds(files, path);
  return holds.error == win32::kNoError && !holds.missing && holds.info.links == 1 && holds.info.size <= kRecordSize;
}

}  // namespace

void RemoveLeftovers(win32::Files& files, const WindowsTarget& target) {
  std::vector<std::string> entries;
  if (files.List(target.directory, entries) != win32::kNoError) return;
  const uint32_t self = files.ProcessId();
  for (const std::string& entry : entries) {
    const std::optional<uint64_t> writer = CopyWriter(target.name, entry);
    if (!writer || *writer > std::numeric_limits<uint32_t>::max()) continue;
    // This process has made no copy yet, so one in its name is a dead one's.
    if (const auto process = static_cast<uint32_t>(*writer); process != self && !files.ProcessGone(process)) continue;
    const std::string path = InDirectory(target, entry);
    if (IsCopyLike(files, path)) files.Remove(path);
  }
}

}  // namespace chvox
