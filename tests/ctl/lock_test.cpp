// chvoxctl's changes under the writers' lock, and its reads of a file that
// cannot be read: run in-process, the other writer played by the test.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "ctl/ctl_fixture.h"
#include "settings/faulty_file_system.h"
#include "settings/record_fixture.h"
#include "settings/store/settings_record.h"

namespace chvox::test {
namespace {

using ::testing::HasSubstr;
using Status = ctl::Status;
using Bytes = std::vector<uint8_t>;
using std::chrono::milliseconds;

// A read of CHVOX.CFG that fails is not a short file: every command fails as
// a file operation and writes nothing, whatever it was asked to change.
TEST(CtlReadError, EveryCommandFailsWithStatus5AndWritesNothing) {
  const std::vector<std::vector<std::string>> commands = {
      {"get", "fgText"},
      {"list"},
      {"dump"},
      {"check"},
      {"check", "--json"},
      {"set", "bgText=1"},
      {"reset"},
      {"load", "-"},
      {"set", "--dry-run", "bgText=1"},
  };
  for (const auto& arguments : commands) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    CtlFixture ctl;
    ctl.Write(FirstRunBytes());
    const FileState before = ctl.State();
    FaultyFileSystem files({CallKind::kRead, 1, EIO});
    const CtlRun run = ctl.Run(
        files, [](milliseconds) {}, arguments, "fgText = 1\n");
    EXPECT_TRUE(files.Fired());
    EXPECT_EQ(run.status, Status::kFileError);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "chvoxctl: " + ctl.File() + ": cannot read: Input/output error\n");
    EXPECT_EQ(ctl.State(), before);
  }
}

// Holds the file's lock as `flock -s CHVOX.CFG ...` would: any user who may
// read the file can.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, LOCK_SH), 0);
  }
  ~HeldLock() { Release(); }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Replaces the file by rename with `bytes`, as the editor's save or another
// chvoxctl does.
void ReplaceByRename(const CtlFixture& ctl, const RecordBytes& bytes) {
  const std::string copy = ctl.File() + ".other";
  std::FILE* out = std::fopen(copy.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  std::fclose(out);
  std::filesystem::rename(copy, ctl.File());
}

TEST(CtlLock, AHeldLockIsWaitedForTenSecondsWithAWordThenGivenUpWithNothingWritten) {
  CtlFixture ctl;
  ctl.Write(FirstRunBytes());
  const FileState before = ctl.State();
  const HeldLock held(ctl.File());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"set", "bgText=1"}, {"reset", "--recovery"}, {"load", "-"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    PosixFileSystem files;
    milliseconds slept{0};
    const CtlRun run = ctl.Run(
        files, [&](milliseconds time) { slept += time; }, arguments, "fgText = 1\n");
    EXPECT_EQ(run.status, Status::kFileError);
    EXPECT_EQ(slept, milliseconds(10000));
    EXPECT_EQ(run.err, "chvoxctl: " + ctl.File() + ": another program is writing it; waiting up to 10 s\n" +
                           "chvoxctl: " + ctl.File() +
                           ": cannot take the writers' lock: another program holds the file's lock; nothing was "
                           "written\n");
    EXPECT_EQ(ctl.State(), before);
  }
}

// The other writer renames its change over the file while chvoxctl waits,
// then lets go: chvoxctl reads the file again once it holds the lock, so
// both changes are kept.
TEST(CtlLock, AChangeMadeWhileWaitingIsKept) {
  for (const int releasedAfter : {1, 30}) {  // before and after the word about waiting
    SCOPED_TRACE(releasedAfter);
    CtlFixture ctl;
    ctl.Write(FirstRunBytes());
    HeldLock held(ctl.File());
    RecordBytes theirs = FirstRunBytes();
    theirs[155] = 1;  // fgDate
    PosixFileSystem files;
    int pauses = 0;
    const CtlRun run = ctl.Run(files,
                               [&](milliseconds) {
                                 if (++pauses != releasedAfter) return;
                                 ReplaceByRename(ctl, theirs);
                                 held.Release();
                               },
                               {"set", "bgText=2"});
    EXPECT_EQ(run.status, Status::kOk) << run.err;
    EXPECT_EQ(run.err.empty(), releasedAfter < 20) << run.err;
    RecordBytes expected = theirs;
    expected[161] = 2;  // bgText
    EXPECT_EQ(ctl.Bytes(), AsBytes(expected));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 1);
  }
}

}  // namespace
}  // namespace chvox::test
