// The store's logic over a storage that answers from a script: the order of
// a change's steps, and the branches a real storage takes only in a race or
// on a fault, each with the calls it must make and what it must give.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "settings/scripted_storage.h"
#include "settings/store/settings_file.h"

namespace chvox {
namespace {

using test::Answer;
using test::ScriptedStorage;
using test::StorageScript;
constexpr Answer kYes = Answer::kYes;
constexpr Answer kNo = Answer::kNo;

// A record told by its bytes: the file's at the start is 'A', another
// writer's 'B', the change's 'C'.
RecordBytes Tagged(char tag) {
  RecordBytes bytes;
  bytes.fill(static_cast<uint8_t>(tag));
  return bytes;
}

RecordBytes FirstRunBytes() {
  SettingsRecord record;
  ApplyFirstRunDefaults(record);
  return EncodeRecord(record);
}

// "-" for no file, "first run" for the first-run defaults, else the tag.
std::string TagOf(const std::optional<RecordBytes>& bytes) {
  if (!bytes) return "-";
  if (*bytes == FirstRunBytes()) return "first run";
  return std::string(1, static_cast<char>((*bytes)[0]));
}

constexpr LocalTime kBackupTime{.year = 2026, .month = 12, .day = 26, .hour = 5, .minute = 0, .second = 0};

struct UpdateCase {
  const char* name;
  bool fileThere;  // holding 'A'
  StorageScript script;
  bool backup;
  std::string log;
  std::string outcome;
  std::string named;  // what the name stands for after
};
void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.name; }

std::string OutcomeOf(const StoreResult<SettingsUpdate>& result) {
  if (const auto* failed = std::get_if<StoreFailure>(&result)) return "fails at " + std::string(failed->step.name);
  const SettingsUpdate& update = std::get<SettingsUpdate>(result);
  if (update.broken) return "broken";
  std::string outcome = "done";
  if (update.lateFailure) outcome += ", late " + std::string(update.lateFailure->step.name);
  if (update.backup) outcome += ", backup " + *update.backup;
  return outcome;
}

// The steps of a change of 'A' that meets nothing: lock, name, leftovers,
// read, change, swap.
const std::string kPlainChange =
    "Find(change) OpenForChange TryLock StillNamed RemoveLeftovers Read Change(A) OnlyName SwapIn";
const std::string kBackupNames = "KeepBackup(CHVOX.CFG.20261226-050000~..CHVOX.CFG.20261226-050000.99~)";

const UpdateCase kUpdateCases[] = {
    // The leftovers of killed saves go only under the lock, once the name is
    // known to be the locked file's: another writer's copy may still be on
    // its way in.
    {"InTurn", true, {}, false, kPlainChange, "done", "C"},
    // The lock is tried until it is free. Each time the name then stands for
    // another writer's file, the change starts again on that file; the time
    // waited counts on.
    {"ABusyLockIsWaitedForAndANewNameFollowedTwice",
     true,
     {.tryLock = {kNo, kNo, kYes, kYes, kNo}, .stillNamed = {kNo, kNo}, .theirs = Tagged('B')},
     false,
     "Find(change) OpenForChange TryLock Pause(0) TryLock Pause(50) TryLock StillNamed "
     "Find(change) OpenForChange TryLock StillNamed "
     "Find(change) OpenForChange TryLock Pause(100) TryLock StillNamed RemoveLeftovers Read Change(B) OnlyName SwapIn",
     "done",
     "C"},
    // A swap that cannot be here leaves the file as it was, for the record to
    // go in place.
    {"ASwapThatCannotBeHereWritesInPlace", true, {.swapIn = {kNo}}, false, kPlainChange + " WriteInPlace", "done", "C"},
    // Two first writes: the one whose name was taken locks the other's file
    // and changes what it holds.
    {"AFirstWriteThatLosesTheRaceChangesTheWinnersFile",
     false,
     {.saveAsNew = {kNo}, .theirs = Tagged('B')},
     false,
     "Find(change) OpenForChange RemoveLeftovers Change(-) SaveAsNew "
     "Find(change) OpenForChange TryLock StillNamed RemoveLeftovers Read Change(B) OnlyName SwapIn",
     "done",
     "C"},
    // The clock is read once the lock is held, so that backups sort as they
    // were made; the copy is kept before anything is written.
    {"ABackupIsNamedUnderTheLockAndKeptBeforeTheWrite",
     true,
     {.tryLock = {kNo}},
     true,
     "Find(change) OpenForChange TryLock Pause(0) TryLock StillNamed RemoveLeftovers Read Change(A) Clock " +
         kBackupNames + " OnlyName SwapIn",
     "done, backup CHVOX.CFG.20261226-050000~",
     "C"},
    {"EveryBackupNameTakenWritesNothing",
     true,
     {.keepBackup = {kNo}},
     true,
     "Find(change) OpenForChange TryLock StillNamed RemoveLeftovers Read Change(A) Clock " + kBackupNames,
     "fails at SaveSettings.backup",
     "A"},
};

class StoreLogicUpdateTest : public testing::TestWithParam<UpdateCase> {};

TEST_P(StoreLogicUpdateTest, MakesItsStepsInTurnAndGivesWhatTheyLeft) {
  const UpdateCase& c = GetParam();
  ScriptedStorage storage(c.script, c.fileThere ? std::optional(Tagged('A')) : std::nullopt);
  const RecordChange change = [&](const SettingsFile& now) {
    storage.Note("Change(" + TagOf(now.exists ? std::optional(now.bytes) : std::nullopt) + ")");
    return std::optional(Tagged('C'));
  };
  const StoreResult<SettingsUpdate> result = UpdateSettingsFile(storage, kSettingsFileName, storage.Wait(), change,
                                                                c.backup ? storage.Clock(kBackupTime) : nullptr);
  EXPECT_EQ(storage.Log(), c.log);
  EXPECT_EQ(OutcomeOf(result), c.outcome);
  EXPECT_EQ(TagOf(storage.Named()), c.named);
}

INSTANTIATE_TEST_SUITE_P(Paths, StoreLogicUpdateTest, testing::ValuesIn(kUpdateCases),
                         [](const testing::TestParamInfo<UpdateCase>& row) { return row.param.name; });

// The first run's race, twice over: another writer's file takes the name
// before this run's, and is gone again before it can be opened. The run
// tries again and makes the file itself.
TEST(StoreLogicLoad, AFirstRunThatFindsTheRivalsFileGoneMakesTheFile) {
  ScriptedStorage storage({.openForLoad = {kYes, kNo}, .createForLoad = {kNo}, .theirs = Tagged('B')}, std::nullopt);
  const StoreResult<SettingsFile> read = ReadSettingsFile(storage, kSettingsFileName, true);
  EXPECT_EQ(storage.Log(), "Find(load) OpenForLoad CreateForLoad OpenForLoad CreateForLoad Read Close");
  ASSERT_TRUE(std::holds_alternative<SettingsFile>(read));
  const SettingsFile& file = std::get<SettingsFile>(read);
  EXPECT_TRUE(file.created);
  EXPECT_EQ(TagOf(file.bytes), "first run");
  EXPECT_EQ(TagOf(storage.Named()), "first run");
}

}  // namespace
}  // namespace chvox
