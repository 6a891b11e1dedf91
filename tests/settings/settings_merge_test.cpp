// The editor's save over a file that others changed while it ran: setting by
// setting, the person's changes over the file as it is at the save.
#include <gtest/gtest.h>

#include <functional>

#include "posix/posix_file_system.h"
#include "settings/record_fixture.h"
#include "settings/settings_store.h"
#include "settings/store_fixtures.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AsVector;
using test::Entries;
using test::FileBytes;
using test::SampleRecord;

struct MergeCase {
  const char* name;
  SettingsRecord loaded;                       // as the load gave it
  std::function<void(SettingsRecord&)> edit;   // the person's session
  std::optional<std::vector<uint8_t>> atSave;  // the file when the save comes
  std::vector<uint8_t> saved;
};

SettingsRecord With(SettingsRecord record, const std::function<void(SettingsRecord&)>& change) {
  change(record);
  return record;
}

std::vector<uint8_t> Bytes(const SettingsRecord& record) { return AsVector(EncodeRecord(record)); }

SettingsRecord Recovery() {
  SettingsRecord record;
  ApplyRecoveryDefaults(record);
  return record;
}

const auto kFgText = [](SettingsRecord& r) { r.fgText = 14; };
const auto kMoreMessage = [](SettingsRecord& r) { r.moreMessage = "set while the editor ran"; };

TEST(SettingsMerge, ThePersonsChangesGoOverTheFileAsItIsAtTheSave) {
  const SettingsRecord s1 = SampleRecord(1);
  std::vector<uint8_t> damaged = Bytes(With(s1, kMoreMessage));
  damaged[337] = 2;       // a Yes/No byte of 2 reads as Yes, and stays 2
  damaged[68 + 5] = 'j';  // junk after the separator's text
  const MergeCase cases[] = {
      {"NobodyElseWroteSoTheBytesAreTheSessionsRecord", s1, kFgText, Bytes(s1), Bytes(With(s1, kFgText))},
      {"NothingChangedAndNobodyElseWrote", s1, [](SettingsRecord&) {}, Bytes(s1), Bytes(s1)},
      {"AnotherProgramsChangeOfAnotherSettingStays", s1, kFgText, Bytes(With(s1, kMoreMessage)),
       Bytes(With(With(s1, kMoreMessage), kFgText))},
      {"AnotherProgramsChangeStaysWhenThePersonChangedNothing", s1, [](SettingsRecord&) {},
       Bytes(With(s1, kMoreMessage)), Bytes(With(s1, kMoreMessage))},
      {"OnTheSameSettingThePersonsValueWins", s1, kFgText, Bytes(With(s1, [](SettingsRecord& r) { r.fgText = 1; })),
       Bytes(With(s1, kFgText))},
      {"ChangedAndChangedBackCountsAsUnchanged", s1,
       [](SettingsRecord& r) {
         r.fgText = 9;
         r.fgText = SampleRecord(1).fgText;
       },
       Bytes(With(s1, [](SettingsRecord& r) { r.fgText = 1; })),
       Bytes(With(s1, [](SettingsRecord& r) { r.fgText = 1; }))},
      {"ADamagedRecordThatDecodesIsMergedLikeAnyOther", s1, kFgText, damaged,
       Bytes(With(DecodeRecord(std::span<const uint8_t, kRecordSize>(damaged.data(), kRecordSize)), kFgText))},
      {"AShortFileAtTheSaveGetsTheWholeRecord", s1, kFgText, std::vector<uint8_t>(10, 0x41), Bytes(With(s1, kFgText))},
      {"AFileGoneAtTheSaveIsMadeWithTheWholeRecord", s1, kFgText, std::nullopt, Bytes(With(s1, kFgText))},
      // The load found a short file: the recovery set is what the person
      // saw, and the settings left as they were come from the file now.
      {"TheRecoverySetAfterAShortFileIsTheBase", Recovery(), [](SettingsRecord& r) { r.bgText = 1; }, Bytes(s1),
       Bytes(With(s1, [](SettingsRecord& r) { r.bgText = 1; }))},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
    if (c.atSave) test::WriteFileBytes(kSettingsFileName, *c.atSave);
    ScriptedDevice device;
    Console console(device);
    PosixFileSystem files;
    SaveSettings(console, files, With(c.loaded, c.edit), c.loaded);
    EXPECT_EQ(FileBytes(kSettingsFileName), c.saved);
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
    EXPECT_TRUE(device.Events().empty());  // no wait, so no pause
  }
}

}  // namespace
}  // namespace chvox
