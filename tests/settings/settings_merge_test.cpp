// The editor's save over a file that others changed while it ran: setting by
// setting, the person's changes over the file as it is at the save.
#include "settings/store/settings_merge.h"

#include <gtest/gtest.h>

#include <functional>

#include "settings/host_storage.h"
#include "settings/record_fixture.h"
#include "settings/settings_store.h"
#include "settings/store/settings_table.h"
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
    test::HostStorage storage;
    SaveSettings(console, storage.get(), kSettingsFileName, With(c.loaded, c.edit), c.loaded);
    EXPECT_EQ(FileBytes(kSettingsFileName), c.saved);
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
    EXPECT_TRUE(device.Events().empty());  // no wait, so no pause
  }
}

// A change on disk while the editor runs, one setting followed through the
// file's changes in turn: a value as its kind is written (a number, or a
// text).
struct FollowCase {
  const char* name;
  const char* setting;
  const char* loaded;
  const char* person;                  // what the person made of it before the changes
  std::vector<const char*> fileReads;  // the setting in the file at each read
  std::vector<const char*> shown;      // the person's value after each
};

void Put(SettingsRecord& record, const Setting& setting, const char* value) {
  if (setting.kind == SettingKind::kText) {
    TextOf(record, setting) = value;
  } else {
    SetNumber(record, setting, std::stoi(value));
  }
}

std::string Shown(const SettingsRecord& record, const Setting& setting) {
  return setting.kind == SettingKind::kText ? TextOf(record, setting) : std::to_string(NumberOf(record, setting));
}

TEST(SettingsMerge, AChangeOnDiskReachesEverySettingThePersonLeftAlone) {
  const FollowCase cases[] = {
      {"UntouchedFollowsEachChange", "fgText", "13", "13", {"12", "9"}, {"12", "9"}},
      {"ThePersonsValueOutlivesEveryChange", "fgText", "13", "14", {"12", "9"}, {"14", "14"}},
      {"AChangeOfAnotherSettingLeavesThePersonsValue", "fgText", "13", "14", {"13"}, {"14"}},
      {"ABackground", "bgMore", "0", "0", {"7"}, {"7"}},
      // The file came to hold what the person set: the two agree, and the
      // next change on disk shows.
      {"TheFileAgreeingWithThePersonMakesItUnchanged", "fgText", "13", "12", {"12", "9"}, {"12", "9"}},
      {"AText", "moreMessage", "Press", "Press", {"More?"}, {"More?"}},
      {"AnEditedText", "continueMessage", "Go", "Go on", {"Next"}, {"Go on"}},
      {"ACount", "rowsBeforeMore", "24", "24", {"60", "0"}, {"60", "0"}},
      // A Yes/No byte is a value as stored: 2 and 1 both read Yes, but the
      // file's 1 replaces an untouched 2.
      {"AYesNoByteAsStored", "useHostMorePrompt", "2", "2", {"1"}, {"1"}},
      {"AnAnswerThePersonGave", "disableStopKey", "0", "1", {"0", "2"}, {"1", "1"}},
  };
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Setting& setting = *FindSetting(c.setting);
    const SettingsRecord base = SampleRecord(1);
    EditedSettings now{With(base, [&](SettingsRecord& r) { Put(r, setting, c.loaded); }),
                       With(base, [&](SettingsRecord& r) { Put(r, setting, c.person); })};
    ASSERT_EQ(c.fileReads.size(), c.shown.size());
    for (size_t i = 0; i < c.fileReads.size(); ++i) {
      // Another program also changed a setting nobody here touched.
      const SettingsRecord theirs = With(now.lastRead, [&](SettingsRecord& r) {
        Put(r, setting, c.fileReads[i]);
        r.separator = "read " + std::to_string(i);
      });
      now = TakeFileChange(now, theirs);
      EXPECT_EQ(Shown(now.mine, setting), c.shown[i]) << "after read " << i;
      EXPECT_EQ(now.mine.separator, theirs.separator);
      EXPECT_EQ(now.lastRead, theirs);
      // A save over the file as last read writes what the person sees.
      EXPECT_EQ(MergeChanges(now.lastRead, now.mine, theirs), now.mine);
    }
  }
}

}  // namespace
}  // namespace chvox
