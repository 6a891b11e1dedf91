#include "settings/settings_store.h"

#include "console/palette.h"
#include "settings/fatal_io_error.h"
#include "settings/store/settings_merge.h"

namespace chvox {
namespace {

constexpr std::chrono::milliseconds kNoticeAfter{1000};
constexpr int kNoticeRow = 12;

// The editor waits for the lock without a bound rather than lose the
// session's edits, and says why it waits once a second has gone by. Keys
// typed meanwhile are read and dropped; a Ctrl-Break among them, or a signal
// that acts as it, stops the wait, and the save ends the program then.
class ScreenWait final : public LockWait {
 public:
  explicit ScreenWait(Console& console) : console_(console) {}

  Next Pause(std::chrono::milliseconds waited) override {
    if (waited >= kNoticeAfter && !shown_) ShowNotice();
    if (console_.PauseOrBreak(static_cast<uint16_t>(kLockRetry.count())) == Outcome::kBreak ||
        console_.DropTypeAhead() == Outcome::kBreak)
      return Next::kBreak;
    return Next::kGoOn;
  }

 private:
  void ShowNotice() {
    shown_ = true;
    console_.MoveCursor(1, kNoticeRow);
    ColorWrite(console_, palette::kYellow, " Another program is writing CHVOX.CFG: waiting to save...\r\n");
    ColorWrite(console_, palette::kLightGrey, " (Ctrl-\\ quits without saving)");
  }

  Console& console_;
  bool shown_ = false;
};

}  // namespace

void LoadSettings(Console& console, FileSystem& files, SettingsRecord& record) {
  console.ClearScreen();
  const SettingsFile file = OrFatalIoError(ReadSettingsFile(files, kSettingsFileName, true));
  if (file.Whole()) {
    record = DecodeRecord(file.bytes);
  } else {
    Beep(console);
    ApplyRecoveryDefaults(record);
  }
}

std::optional<std::string> SaveSettings(Console& console, FileSystem& files, const SettingsRecord& record,
                                        const SettingsRecord& loaded) {
  ScreenWait wait(console);
  const SettingsUpdate update =
      OrFatalIoError(UpdateSettingsFile(files, kSettingsFileName, wait, [&](const SettingsFile& now) {
        if (!now.Whole()) return EncodeRecord(record);
        return EncodeRecord(MergeChanges(loaded, record, DecodeRecord(now.bytes)));
      }));
  if (update.broken) Console::EndByBreak();
  if (!update.lateFailure) return std::nullopt;
  return LateFailureWarning(*update.lateFailure);
}

}  // namespace chvox
