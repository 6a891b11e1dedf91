// The editor's watch on its settings file while it runs, and its reads of
// the file when the watch saw a change.
#include "settings/posix/settings_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "posix/posix_file_system.h"
#include "settings/faulty_file_system.h"
#include "settings/posix/posix_storage.h"
#include "settings/settings_store.h"
#include "settings/store_fixtures.h"

namespace chvox {
namespace {

namespace fs = std::filesystem;
using test::AsVector;
using test::SampleRecord;
using test::WriteFileBytes;

// Far beyond what the kernel takes to queue an event: only a fault waits it out.
constexpr int kNewsBoundMs = 10'000;

bool Readable(const FileWatch& watch, int timeoutMs) {
  pollfd in{static_cast<int>(watch.Handle()), POLLIN, 0};
  return poll(&in, 1, timeoutMs) == 1;
}

void WriteRecord(const fs::path& path, int variant) {
  WriteFileBytes(path, AsVector(EncodeRecord(SampleRecord(variant))));
}

struct WatchCase {
  const char* name;
  std::function<void()> setUp;  // in the scratch directory, before the watch starts
  std::function<void()> act;
  bool change;
  const char* besideName = "OTHER";  // a file beside the watched one, written after the act
};

// Each act is followed by a write of another file in the watched directory,
// which the watch reports as news of something else: once that is queued,
// whatever the act made the kernel say is queued before it, so the news is
// read whole without waiting for an event that should not come.
TEST(SettingsWatch, ReportsWhatAWriterDoesToTheFileAndNothingElse) {
  const auto existing = [] { WriteRecord("CHVOX.CFG", 1); };
  const WatchCase cases[] = {
      {"ARenameOverIt", existing,
       [] {
         WriteRecord("new", 2);
         fs::rename("new", "CHVOX.CFG");
       },
       true},
      {"TheStoresOwnSave", existing,
       [] {
         PosixFileSystem files;
         PosixStorage storage(files);
         SaveSettings(storage, SampleRecord(2));
       },
       true},
      {"AWriteInPlace", existing, [] { WriteRecord("CHVOX.CFG", 2); }, true},
      {"MadeWhereThereWasNone", [] {}, [] { WriteRecord("CHVOX.CFG", 2); }, true},
      {"AnotherFileBesideIt", existing, [] { WriteRecord("CHVOX.CFG.bak", 2); }, false},
      // The editor's own reads must not wake it again.
      {"ARead", existing,
       [] {
         PosixFileSystem files;
         PosixStorage storage(files);
         RereadSettings(storage, "CHVOX.CFG");
       },
       false},
      {"ItsRemoval", existing, [] { fs::remove("CHVOX.CFG"); }, false},
      {"ItsRenameAway", existing, [] { fs::rename("CHVOX.CFG", "gone"); }, false},
      {"ThroughALinkTheFileItLeadsTo",
       [] {
         fs::create_directory("boards");
         WriteRecord("boards/one.cfg", 1);
         fs::create_symlink("boards/one.cfg", "CHVOX.CFG");
       },
       [] {
         WriteRecord("boards/new", 2);
         fs::rename("boards/new", "boards/one.cfg");
       },
       true, "boards/OTHER"},
      {"ALinkPointedElsewhere",
       [] {
         fs::create_directory("boards");
         WriteRecord("boards/one.cfg", 1);
         WriteRecord("boards/two.cfg", 2);
         fs::create_symlink("boards/one.cfg", "CHVOX.CFG");
       },
       [] {
         fs::create_symlink("boards/two.cfg", "link");
         fs::rename("link", "CHVOX.CFG");
       },
       true},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
    c.setUp();
    const std::unique_ptr<FileWatch> watch = WatchSettingsFile("CHVOX.CFG");
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(Readable(*watch, 0));  // a watch with nothing to say wakes nobody
    c.act();
    WriteRecord(c.besideName, 3);
    ASSERT_TRUE(Readable(*watch, kNewsBoundMs));
    EXPECT_EQ(watch->Take(), c.change);
    EXPECT_FALSE(Readable(*watch, 0));  // all of it taken
  }
}

TEST(SettingsWatch, AFileInADirectoryThatIsNotThereHasNoWatch) {
  const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
  EXPECT_EQ(WatchSettingsFile("missing/CHVOX.CFG"), nullptr);
}

struct RereadCase {
  const char* name;
  std::function<void()> setUp;
  std::optional<SettingsRecord> read;
  std::optional<test::Fault> fault = std::nullopt;
};

TEST(SettingsWatch, ARereadGivesTheWholeRecordOrNothing) {
  const RecordBytes sample = EncodeRecord(SampleRecord(2));
  const RereadCase cases[] = {
      {"AWholeRecord", [] { WriteRecord("CHVOX.CFG", 2); }, SampleRecord(2)},
      {"OnlyTheFirstRecordOfALongerFile",
       [&] {
         std::vector<uint8_t> longer = AsVector(sample);
         longer.resize(kRecordSize + 40, 'x');
         WriteFileBytes("CHVOX.CFG", longer);
       },
       SampleRecord(2)},
      {"Gone", [] {}, std::nullopt},
      {"AShortRecord",
       [&] {
         WriteFileBytes("CHVOX.CFG", {sample.begin(), sample.begin() + 100});
       },
       std::nullopt},
      {"Empty", [] { WriteFileBytes("CHVOX.CFG", {}); }, std::nullopt},
      {"ADirectory", [] { fs::create_directory("CHVOX.CFG"); }, std::nullopt},
      // Would wait for a writer, for ever, if it were opened as a file is.
      {"AFifo", [] { ASSERT_EQ(mkfifo("CHVOX.CFG", 0644), 0); }, std::nullopt},
      {"AReadThatFails", [] { WriteRecord("CHVOX.CFG", 2); }, std::nullopt, test::Fault{test::CallKind::kRead, 1, EIO}},
      {"AnOpenThatFails", [] { WriteRecord("CHVOX.CFG", 2); }, std::nullopt,
       test::Fault{test::CallKind::kOpen, 1, EACCES}},
  };
  for (const RereadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
    c.setUp();
    const std::vector<std::string> before = test::Entries(".");
    test::FaultyFileSystem files(c.fault.value_or(test::Fault{test::CallKind::kRead, 0, 0}));
    PosixStorage storage(files);
    EXPECT_EQ(RereadSettings(storage, "CHVOX.CFG"), c.read);
    EXPECT_EQ(files.Fired(), c.fault.has_value());
    EXPECT_EQ(test::Entries("."), before);  // nothing made or removed
  }
}

}  // namespace
}  // namespace chvox
