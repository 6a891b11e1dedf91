/*
 * Builds the names of temporary copies and sweeps a directory for abandoned ones, reading the
 * writer's process number back out of each name. Clean-up is best effort: no failure is reported.
 */
#include "settings/posix/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "settings/store/copy_name.h"
#include "settings/store/settings_record.h"

namespace chvox {
std::string TemporaryName(const std::string& name, pid_t writer, std::string_view random) {
  return CopyName(name, static_cast<uint64_t>(writer), random);
}

void RemoveLeftovers(FileSystem& files, const Target& target) {
  std::vector<std::string> entries;
  if (files.ListDirectory(target.directory.get(), entries) < 0) return;
  const pid_t self = files.ProcessId();
  for (const std::string& entry : entries) {
    const std::optional<uint64_t> writer = CopyWriter(target.name, entry);
    // This process has made no copy yet, so one in its name is a dead one's.
    if (!writer || *writer > static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) continue;
    if (const auto pid = static_cast<pid_t>(*writer); pid != self && !files.ProcessGone(pid)) continue;
    struct stat info {};
    // The link itself is examined, not its target, so a symbolic link fails the regular-file test
    // and stays.
    if (files.StatAt(target.directory.get(), entry, info, AT_SYMLINK_NOFOLLOW) < 0 || !S_ISREG(info.st_mode) ||
        info.st_nlink != 1 || info.st_size > static_cast<off_t>(kRecordSize))
      continue;
    files.UnlinkAt(target.directory.get(), entry);
  }
}

}  // namespace chvox
