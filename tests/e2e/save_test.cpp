// The real program saving where a replacement by rename is impossible or
// would change the file, and under a file-size limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// A record the program writes back differently (junk after the separator's
// text becomes zeros), so a save that did not happen shows.
Bytes OldRecord() {
  Bytes bytes = Record().bytes();
  std::fill(bytes.begin() + field::kSeparator + 1 + 5, bytes.begin() + field::kFgContinue, 0x5A);
  return bytes;
}

struct Stat {
  ino_t inode;
  uid_t owner;
  gid_t group;
  mode_t mode;
  nlink_t links;
  bool operator==(const Stat&) const = default;
};

Stat StatOf(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot examine " + path.string());
  return {info.st_ino, info.st_uid, info.st_gid, info.st_mode & 07777, info.st_nlink};
}

struct InPlaceCase {
  const char* name;
  std::function<void(const fs::path& dir)> setup;  // the directory holds CHVOX.CFG with the old record
  bool asNobody;
};
void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.name; }

class SavedInPlace : public ::testing::TestWithParam<InPlaceCase> {};

// The settings are saved, into the same file: inode, owner, group, mode and
// links as before, and nothing else in the directory.
TEST_P(SavedInPlace, TheEditsAreSavedAndTheFileStaysItself) {
  const InPlaceCase& param = GetParam();
  if (param.asNobody && geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  ScratchDirectory dir;
  WriteFile(dir / kSettingsFile, OldRecord());
  param.setup(dir.path());
  const Stat before = StatOf(dir / kSettingsFile);
  const auto entries = std::distance(fs::directory_iterator(dir.path()), {});
  LaunchOptions options = Options(dir);
  if (param.asNobody) options.user = kNobody;
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All() << session.StandardError();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
  EXPECT_EQ(StatOf(dir / kSettingsFile), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), entries);
}

void Own(const fs::path& path, uid_t owner, mode_t mode) {
  if (chown(path.c_str(), owner, owner) != 0 || chmod(path.c_str(), mode) != 0)
    throw std::runtime_error("cannot set up " + path.string());
}

INSTANTIATE_TEST_SUITE_P(E2e, SavedInPlace,
                         ::testing::Values(InPlaceCase{"HardLink",
                                                       [](const fs::path& dir) {
                                                         fs::create_hard_link(dir / kSettingsFile, dir / "copy.cfg");
                                                       },
                                                       false},
                                           InPlaceCase{"DirectoryNotWritable",
                                                       [](const fs::path& dir) {
                                                         Own(dir / kSettingsFile, kNobody, 0644);
                                                         Own(dir, kNobody, 0555);
                                                       },
                                                       true},
                                           InPlaceCase{"StickyDirectoryAnotherOwnersFile",
                                                       [](const fs::path& dir) {
                                                         Own(dir / kSettingsFile, 0, 0666);
                                                         Own(dir, 0, 01777);
                                                       },
                                                       true}),
                         ByName{});

// With a file-size limit below a record (ulimit -f), the write fails instead
// of the program being killed: 101 with the terminal restored, a first run's
// new file removed, an existing file as it was, nothing left beside it.
TEST(FileSizeLimit, EndsWith101AndLeavesTheDirectoryAsItWas) {
  for (const bool firstRun : {true, false}) {
    SCOPED_TRACE(firstRun ? "first run" : "save");
    ScratchDirectory dir;
    if (!firstRun) WriteFile(dir / kSettingsFile, OldRecord());
    LaunchOptions options = Options(dir);
    options.fileSizeLimit = 100;
    Session session(options);
    if (!firstRun) {
      ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
      session.PressKey(VTERM_KEY_ESCAPE);
    }
    ASSERT_TRUE(ExitsWith(session, 101));
    const std::string line =
        std::string("Runtime error 101 at ") + (firstRun ? "LoadSettings" : "SaveSettings") + ".write.";
    EXPECT_EQ(session.screen().Row(1), line) << session.screen().All();
    EXPECT_NE(session.StandardError().find("File too large"), std::string::npos) << session.StandardError();
    EXPECT_TRUE(TerminalRestored(session));
    if (firstRun) {
      EXPECT_TRUE(fs::is_empty(dir.path()));
    } else {
      EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), OldRecord()));
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "a file was left beside it";
    }
  }
}

}  // namespace
}  // namespace chvox::e2e
