#include "settings/settings_store.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/palette.h"
#include "settings/fatal_io_error.h"
#include "settings/store/settings_merge.h"
#include "text/printable.h"

namespace chvox {
namespace {

constexpr std::chrono::milliseconds kNoticeAfter{1000};
constexpr int kNoticeRow = 12;
// A notice line's room: the screen less a column at either side.
constexpr size_t kNoticeWidth = 78;
constexpr std::string_view kQuitLine = " (Ctrl-\\ quits without saving)";
constexpr std::string_view kNoLockLine = " CHVOX.CFG cannot be locked for the save: trying again each second...";

// What the notice says for each reason, line by line: the first in yellow,
// the others in grey.
std::vector<std::string> NoticeFor(const LockWaitReason& why) {
  const std::string lockFile = Printable(why.lockFile);
  switch (why.block) {
    case LockBlock::kHeld:
      break;
    case LockBlock::kLockFileHeld:
      return {" Another program is writing CHVOX.CFG: waiting to save...",
              " Its lock file: " + lockFile + (why.holder.empty() ? "" : " (" + why.holder + ")"),
              " (Remove it if no program is writing; Ctrl-\\ quits without saving)"};
    case LockBlock::kNoLock:
      if (why.lockFile.empty())
        return {std::string(kNoLockLine), " The file system has no file locks (" + why.lockReason + ").",
                std::string(kQuitLine)};
      return {std::string(kNoLockLine),
              " The file system has no file locks (" + why.lockReason + "), and the lock file",
              " " + lockFile + " cannot be made (" + why.fileReason + ").", std::string(kQuitLine)};
  }
  return {" Another program is writing CHVOX.CFG: waiting to save...", std::string(kQuitLine)};
}

// The editor waits for the lock without a bound rather than lose the
// session's edits, and says why it waits once a second has gone by (at once
// where no lock can be taken at all). Keys typed meanwhile are read and
// dropped; a Ctrl-Break among them, or a signal that acts as it, stops the
// wait, and the save ends the program then.
class ScreenWait final : public LockWait {
 public:
  explicit ScreenWait(Console& console) : console_(console) {}

  Next Pause(const LockWaitReason& why, std::chrono::milliseconds waited) override {
    if (waited >= kNoticeAfter || why.block == LockBlock::kNoLock) Show(NoticeFor(why));
    for (std::chrono::milliseconds paused{0}; paused < RetryAfter(why.block); paused += kLockRetry) {
      if (console_.PauseOrBreak(static_cast<uint16_t>(kLockRetry.count())) == Outcome::kBreak ||
          console_.DropTypeAhead() == Outcome::kBreak)
        return Next::kBreak;
    }
    return Next::kGoOn;
  }

 private:
  // A notice in place of another is written over it, each of its lines
  // blanked out past the new one's end.
  void Show(const std::vector<std::string>& lines) {
    if (lines == shown_) return;
    for (size_t i = 0; i < std::max(lines.size(), shown_.size()); ++i) {
      std::string line = i < lines.size() ? lines[i].substr(0, kNoticeWidth) : std::string();
      if (i < shown_.size()) line.resize(std::max(line.size(), std::min(shown_[i].size(), kNoticeWidth)), ' ');
      console_.MoveCursor(1, kNoticeRow + static_cast<int>(i));
      ColorWrite(console_, i == 0 ? palette::kYellow : palette::kLightGrey, line);
    }
    shown_ = lines;
  }

  Console& console_;
  std::vector<std::string> shown_;
};

}  // namespace

void LoadSettings(Console& console, Storage& storage, const std::string& path, SettingsRecord& record) {
  console.ClearScreen();
  const SettingsFile file = OrFatalIoError(ReadSettingsFile(storage, path, true));
  if (!file.Whole()) Beep(console);
  record = RecordOrRecoveryDefaults(file);
}

std::optional<SettingsRecord> RereadSettings(Storage& storage, const std::string& path) {
  const StoreResult<SettingsFile> read = ReadSettingsFile(storage, path, false);
  const auto* file = std::get_if<SettingsFile>(&read);
  if (file == nullptr || !file->Whole()) return std::nullopt;
  return DecodeRecord(file->bytes);
}

std::optional<std::string> SaveSettings(Console& console, Storage& storage, const std::string& path,
                                        const SettingsRecord& record, const SettingsRecord& loaded) {
  ScreenWait wait(console);
  const SettingsUpdate update = OrFatalIoError(UpdateSettingsFile(storage, path, wait, [&](const SettingsFile& now) {
    if (!now.Whole()) return EncodeRecord(record);
    return EncodeRecord(MergeChanges(loaded, record, DecodeRecord(now.bytes)));
  }));
  if (update.broken) Console::EndByBreak();
  if (!update.lateFailure) return std::nullopt;
  return LateFailureWarning(*update.lateFailure);
}

}  // namespace chvox
