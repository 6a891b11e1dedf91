/*
 * Reads the settings for the commands that only look at them, from the file or standard input.
 * ReadRecord builds on ReadExisting, whose errors end the chain before a record is made, and then
 * turns the file into settings, warning first if it is short.
 */
#include "ctl/read_settings.h"

#include <ostream>

#include "ctl/input.h"
#include "ctl/messages.h"
#include "settings/store/settings_file.h"
#include "text/printable.h"

namespace chvox::ctl {

std::optional<std::string> ShortFileWarning(const Context& c, const SettingsFile& file) {
  if (file.Whole()) return std::nullopt;
  return "chvoxctl: warning: " + c.call.FileName() + " holds " + std::to_string(file.size) + " bytes, not " +
         std::to_string(kRecordSize) + "; read as chvoxcfg reads it, as the recovery set\n";
}

Result<SettingsFile> ReadExisting(Context& c) {
  if (c.call.path == kStandardInput) return ReadRecordFromInput(c.env);
  return OrFileError(c, ReadSettingsFile(c.env.storage, c.call.path, false))
      .Then([&c](SettingsFile file) -> Result<SettingsFile> {
        if (!file.exists) {
          // A relative path alone does not say where the file was looked for, so the message adds
          // the directory.
          const std::string where = IsAbsolute(c.call.path) ? "" : " in " + DirectoryOf(c.env, c.call.path);
          return Fail(c.env, Status::kMissingFile,
                      c.call.FileName() + ": no such settings file" + where +
                          " (chvoxcfg, or chvoxctl set, load or reset, makes it)");
        }
        // Tested before the file is passed on, as a failed read could otherwise be taken for a
        // short file.
        if (!file.readReason.empty()) {
          return Fail(c.env, Status::kFileError,
                      Printable(c.call.path) + ": cannot read: " + file.readReason + InDirectory(c.env, c.call.path));
        }
        return file;
      });
}

Result<SettingsRecord> ReadRecord(Context& c) {
  return ReadExisting(c).Then([&c](const SettingsFile& file) {
    if (const auto warning = ShortFileWarning(c, file)) c.env.error << *warning;
    return Result<SettingsRecord>(RecordOrRecoveryDefaults(file));
  });
}

}  // namespace chvox::ctl
