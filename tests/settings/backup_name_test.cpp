// The backup's name: the file's, then the local time, then ".N" where the
// name of that second is taken, then "~".
#include "settings/store/backup_name.h"

#include <gtest/gtest.h>

namespace chvox {
namespace {

struct BackupNameCase {
  const char* file;
  LocalTime time;
  unsigned taken;
  const char* name;
};

TEST(BackupName, TheLocalTimeInDigitsThenTheTakenCount) {
  const BackupNameCase cases[] = {
      {"CHVOX.CFG", {2025, 3, 14, 9, 30, 5}, 0, "CHVOX.CFG.20250314-093005~"},
      {"CHVOX.CFG", {2025, 12, 31, 23, 59, 60}, 0, "CHVOX.CFG.20251231-235960~"},
      {"CHVOX.CFG", {2025, 3, 14, 9, 30, 5}, 1, "CHVOX.CFG.20250314-093005.1~"},
      {"CHVOX.CFG", {2025, 3, 14, 9, 30, 5}, 12, "CHVOX.CFG.20250314-093005.12~"},
      {"board.cfg", {987, 1, 2, 3, 4, 5}, 0, "board.cfg.09870102-030405~"},
      {"board.cfg", {12025, 1, 2, 3, 4, 5}, 0, "board.cfg.120250102-030405~"},
  };
  for (const BackupNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BackupName(c.file, c.time, c.taken), c.name);
  }
}

}  // namespace
}  // namespace chvox
