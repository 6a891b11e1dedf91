// chvoxctl's changes under the writers' lock, its saves that fail part-way,
// and its reads of a file that cannot be read: run in-process, the other
// writer played by the test.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <streambuf>

#include "ctl/posix_ctl_fixture.h"
#include "settings/faulty_file_system.h"
#include "settings/posix/posix_storage.h"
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
    PosixCtlFixture ctl;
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

// A save that fails before the new record is in the file leaves the file as
// it was: status 5, its reason, no report. One whose step fails after (a
// close, a flush of the directory, a record written in place but not flushed)
// has made the change: status 0, reported as made, with a warning naming the
// step, on standard error and in the JSON. A dry run fails where the change
// would, in the same words (a disk mounted read-only).
TEST(CtlSaveFaults, TheStatusAndTheReportSayWhatTheFileHolds) {
  enum class Start { kFile, kLinked, kMissing };  // kLinked: a second name, so saved in place
  struct Case {
    const char* name;
    Fault fault;
    Start start;
    std::vector<std::string> options;
    Status status;
    std::string words;  // the failed step's
  };
  constexpr auto kFile = Start::kFile;
  constexpr auto kLinked = Start::kLinked;
  constexpr auto kMissing = Start::kMissing;
  const std::string readOnlyDisk = "cannot create the new copy in its directory";
  const Case cases[] = {
      {"CopyWriteFull", {CallKind::kWrite, 1, ENOSPC}, kFile, {"--json"}, Status::kFileError, "cannot write"},
      {"CopySyncIo", {CallKind::kSync, 1, EIO}, kFile, {"--json"}, Status::kFileError, "cannot flush to disk"},
      {"RenameIo", {CallKind::kRename, 1, EIO}, kFile, {}, Status::kFileError, "cannot replace"},
      {"CloseAfterRenameIo", {CallKind::kClose, 1, EIO}, kFile, {"--json"}, Status::kOk, "cannot close"},
      {"DirectorySyncIo",
       {CallKind::kSync, 2, EIO},
       kFile,
       {"--json"},
       Status::kOk,
       "cannot flush its directory to disk"},
      {"DirectorySyncIoWithoutJson",
       {CallKind::kSync, 2, EIO},
       kFile,
       {},
       Status::kOk,
       "cannot flush its directory to disk"},
      {"InPlaceWriteFull",
       {CallKind::kWrite, 1, ENOSPC},
       kLinked,
       {"--json"},
       Status::kFileError,
       "cannot write in place"},
      {"InPlaceSyncIo", {CallKind::kSync, 1, EIO}, kLinked, {"--json"}, Status::kOk, "cannot flush to disk"},
      {"ReadOnlyDisk", {CallKind::kOpen, 2, EROFS}, kFile, {}, Status::kFileError, "may not be written"},
      {"DryRunReadOnlyDisk",
       {CallKind::kOpen, 2, EROFS},
       kFile,
       {"--dry-run"},
       Status::kFileError,
       "may not be written"},
      {"NewFileReadOnlyDisk", {CallKind::kCreate, 1, EROFS}, kMissing, {}, Status::kFileError, readOnlyDisk},
      // A backup asked for is kept before anything is written: where the
      // directory cannot take it, nothing is, not even in place.
      {"BackupReadOnlyDisk",
       {CallKind::kCreate, 1, EROFS},
       kFile,
       {"--backup"},
       Status::kFileError,
       "cannot keep a backup beside it"},
      {"BackupInPlaceDenied",
       {CallKind::kCreate, 1, EACCES},
       kLinked,
       {"--json", "--backup"},
       Status::kFileError,
       "cannot keep a backup beside it"},
      {"BackupWriteFull",
       {CallKind::kWrite, 1, ENOSPC},
       kFile,
       {"--backup"},
       Status::kFileError,
       "cannot keep a backup beside it"},
      {"DryRunBackupReadOnlyDisk",
       {CallKind::kAccess, 1, EROFS},
       kFile,
       {"--dry-run", "--backup"},
       Status::kFileError,
       "cannot keep a backup beside it"},
      {"DryRunNewFileReadOnlyDisk",
       {CallKind::kAccess, 1, EROFS},
       kMissing,
       {"--dry-run"},
       Status::kFileError,
       readOnlyDisk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosixCtlFixture ctl;
    if (c.start != kMissing) ctl.Write(FirstRunBytes());
    if (c.start == kLinked) std::filesystem::create_hard_link(ctl.File(), ctl.Directory() / "CHVOX.BAK");
    const FileState before = ctl.State();
    FaultyFileSystem files(c.fault);
    std::vector<std::string> arguments{"set"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("fgText=1");
    const CtlRun run = ctl.RunInside(files, arguments);
    ASSERT_TRUE(files.Fired());
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string reason = std::string(c.words) + ": " + std::strerror(c.fault.error);
    RecordBytes changed = FirstRunBytes();
    changed[149] = 1;  // fgText
    if (c.status != Status::kOk) {
      EXPECT_EQ(run.err, "chvoxctl: CHVOX.CFG: " + reason + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(ctl.State(), before);
      // Nothing beside it either: no backup, no copy.
      const int entries = c.start == kMissing ? 0 : c.start == kLinked ? 2 : 1;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), entries);
      continue;
    }
    const std::string late = reason + "; the change is made, but may not survive a power loss";
    EXPECT_EQ(run.err, "chvoxctl: warning: CHVOX.CFG: " + late + "\n");
    EXPECT_EQ(ctl.Bytes(), AsBytes(changed));
    if (c.options.empty()) {
      EXPECT_EQ(run.out, "");
      continue;
    }
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["changed"], true);
    EXPECT_EQ(report["warning"], late);
    EXPECT_EQ(report["changes"].size(), 1u);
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
void ReplaceByRename(const PosixCtlFixture& ctl, const RecordBytes& bytes) {
  const std::string copy = ctl.File() + ".other";
  std::FILE* out = std::fopen(copy.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  std::fclose(out);
  std::filesystem::rename(copy, ctl.File());
}

TEST(CtlLock, AHeldLockIsWaitedForTenSecondsWithAWordThenGivenUpWithNothingWritten) {
  PosixCtlFixture ctl;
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

// The other writer's record, fgDate changed.
RecordBytes Theirs() {
  RecordBytes theirs = FirstRunBytes();
  theirs[155] = 1;  // fgDate
  return theirs;
}

// Runs `arguments` while another writer holds the lock; at the
// `releasedAfter`th pause of chvoxctl's wait it renames Theirs() over the
// file and lets go.
CtlRun WhileAnotherWriterChangesIt(PosixCtlFixture& ctl, int releasedAfter, const std::vector<std::string>& arguments) {
  ctl.Write(FirstRunBytes());
  HeldLock held(ctl.File());
  PosixFileSystem files;
  int pauses = 0;
  return ctl.Run(
      files,
      [&](milliseconds) {
        if (++pauses != releasedAfter) return;
        ReplaceByRename(ctl, Theirs());
        held.Release();
      },
      arguments);
}

// The other writer renames its change over the file while chvoxctl waits,
// then lets go: chvoxctl reads the file again once it holds the lock, so
// both changes are kept.
TEST(CtlLock, AChangeMadeWhileWaitingIsKept) {
  for (const int releasedAfter : {1, 30}) {  // before and after the word about waiting
    SCOPED_TRACE(releasedAfter);
    PosixCtlFixture ctl;
    const CtlRun run = WhileAnotherWriterChangesIt(ctl, releasedAfter, {"set", "bgText=2"});
    EXPECT_EQ(run.status, Status::kOk) << run.err;
    EXPECT_EQ(run.err.empty(), releasedAfter < 20) << run.err;
    RecordBytes expected = Theirs();
    expected[161] = 2;  // bgText
    EXPECT_EQ(ctl.Bytes(), AsBytes(expected));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 1);
  }
}

// The backup is taken under the lock: it holds what the change replaced,
// the other writer's record that came while chvoxctl waited, not what the
// file held when chvoxctl started.
TEST(CtlLock, ABackupHoldsWhatTheChangeReplaced) {
  PosixCtlFixture ctl;
  const CtlRun run = WhileAnotherWriterChangesIt(ctl, 1, {"set", "--backup", "--json", "bgText=2"});
  ASSERT_EQ(run.status, Status::kOk) << run.err;
  const std::filesystem::path backup = nlohmann::json::parse(run.out)["backup"].get<std::string>();
  std::ifstream in(backup, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), AsBytes(Theirs()));
}

// A stream that notes, at every byte written to it, whether CHVOX.CFG's
// writers' lock is held. It has no buffer of its own, so no byte passes
// unseen. A word written under the lock would hold every other writer for as
// long as the stream blocks: a terminal whose output is stopped.
class LockWatchingBuffer final : public std::streambuf {
 public:
  explicit LockWatchingBuffer(std::string path) : path_(std::move(path)) {}
  const std::string& Text() const { return text_; }
  int WrittenUnderTheLock() const { return underLock_; }

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    if (LockHeld()) ++underLock_;
    text_.append(text, static_cast<size_t>(size));
    return size;
  }

 private:
  bool LockHeld() const {
    const int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
  }

  std::string path_;
  std::string text_;
  int underLock_ = 0;
};

// What chvoxctl has to say about a change (the warning about a short file or
// a failed flush, the lines of --verbose, JSON) is written once the lock is
// let go.
TEST(CtlLock, NothingIsWrittenWhileTheLockIsHeld) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string err;  // a part of standard error
    Fault fault = {CallKind::kLock, 0, 0};
    bool linked = false;  // a second name: saved in place, the lock on the file that stays
  };
  const Case cases[] = {
      {{"set", "fgText=1"}, "", "holds 10 bytes, not 343"},
      {{"set", "--verbose", "fgText=1"}, "", "holds 10 bytes, not 343"},
      {{"load", "--json", "-"}, "fgText = 1\n", "holds 10 bytes, not 343"},
      {{"reset", "--recovery"}, "", "holds 10 bytes, not 343"},
      {{"set", "--json", "fgText=1"}, "", "may not survive a power loss", {CallKind::kSync, 1, EIO}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    PosixCtlFixture ctl;
    ctl.Write(Bytes(10, 0));
    if (c.linked) std::filesystem::create_hard_link(ctl.File(), ctl.Directory() / "CHVOX.BAK");
    LockWatchingBuffer out(ctl.File());
    LockWatchingBuffer err(ctl.File());
    std::ostream output(&out);
    std::ostream error(&err);
    std::istringstream input(c.input);
    FaultyFileSystem files(c.fault);
    PosixStorage storage(files);
    ctl::Environment environment{storage, [](milliseconds) {}, input, output, error, 0};
    std::vector<std::string> arguments{"-C", ctl.Directory().string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(ctl::RunCtl(arguments, environment), Status::kOk) << err.Text();
    EXPECT_THAT(err.Text(), HasSubstr(c.err));
    EXPECT_EQ(out.WrittenUnderTheLock(), 0) << out.Text();
    EXPECT_EQ(err.WrittenUnderTheLock(), 0) << err.Text();
    EXPECT_EQ(ctl.Bytes()->size(), kRecordSize);
  }
}

}  // namespace
}  // namespace chvox::test

namespace chvox::test {
namespace {

// A process number that no process has: a child's, once it is reaped.
pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

std::optional<std::string> Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// On a file system without locks (every flock fails with ENOLCK, as on an
// NFSv3 mount without a lock manager) chvoxctl takes the lock file beside the
// file: one a dead writer of this host left is cleared (and so is the one a
// writer killed while clearing it left); one a live writer holds, one of
// another host (whose process cannot be looked at) and one that says nothing
// that can be read are waited for 10 s, named, and given up with nothing
// written; where none can be made, it gives up at once.
TEST(CtlLockFile, ADeadWritersIsClearedAnyOtherWaitedForAndNamed) {
  const std::string host = PosixFileSystem().HostName();
  const std::string dead = host + " " + std::to_string(GonePid()) + "\n";
  const std::string live = host + " " + std::to_string(getppid()) + "\n";
  const std::string parent = std::to_string(getppid());
  const Fault none{CallKind::kLock, 0, 0};
  struct Case {
    const char* name;
    std::optional<std::string> lock;   // CHVOX.CFG.lock's content
    std::optional<std::string> clear;  // CHVOX.CFG.lock.clear's: a writer clearing a dead one's
    Fault fault;
    std::string held;    // the lock file waited for; "" where the set is made, or gives up at once
    std::string holder;  // who holds it, as the words say
  };
  const Case cases[] = {
      {"None", std::nullopt, std::nullopt, none, "", ""},
      {"ADeadWritersOfThisHost", dead, std::nullopt, none, "", ""},
      {"OneInThisProcesssNumber", host + " " + std::to_string(getpid()) + "\n", std::nullopt, none, "", ""},
      {"ADeadWritersLeftWhileClearingADeadOnes", dead, dead, none, "", ""},
      {"ALiveWritersOfThisHost", live, std::nullopt, none, "CHVOX.CFG.lock", "process " + parent + " on " + host},
      {"AnotherHosts", "elsewhere.example 4711\n", std::nullopt, none, "CHVOX.CFG.lock",
       "process 4711 on elsewhere.example"},
      {"OneThatSaysNothingReadable", "", std::nullopt, none, "CHVOX.CFG.lock", ""},
      {"ADeadWritersThatALiveWriterClears", dead, live, none, "CHVOX.CFG.lock.clear",
       "process " + parent + " on " + host},
      {"NoneThatCanBeMade", std::nullopt, std::nullopt, {CallKind::kCreate, 1, EACCES}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosixCtlFixture ctl;
    ctl.Write(FirstRunBytes());
    const FileState before = ctl.State();
    const std::filesystem::path lock = ctl.Directory() / "CHVOX.CFG.lock";
    const std::filesystem::path clear = ctl.Directory() / "CHVOX.CFG.lock.clear";
    if (c.lock) std::ofstream(lock, std::ios::binary) << *c.lock;
    if (c.clear) std::ofstream(clear, std::ios::binary) << *c.clear;
    FaultyFileSystem files(c.fault, {.locks = false});
    std::optional<std::string> heldWhileWriting;
    files.After(CallKind::kRename, 1, [&] { heldWhileWriting = Content(lock); });
    milliseconds slept{0};
    const CtlRun run = ctl.Run(files, [&](milliseconds time) { slept += time; }, {"set", "bgText=1"});
    const std::string directory = ctl.Directory().string() + "/";
    if (c.held.empty() && !files.Fired()) {  // made
      EXPECT_EQ(run.status, Status::kOk) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(slept, milliseconds(0));
      EXPECT_EQ(heldWhileWriting, host + " " + std::to_string(getpid()) + "\n");
      EXPECT_NE(ctl.State(), before);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 1);
      continue;
    }
    EXPECT_EQ(run.status, Status::kFileError);
    EXPECT_EQ(ctl.State(), before);
    EXPECT_EQ(Content(lock), c.lock);
    EXPECT_EQ(Content(clear), c.clear);
    if (c.held.empty()) {
      EXPECT_EQ(slept, milliseconds(0));
      EXPECT_EQ(run.err, "chvoxctl: " + directory +
                             "CHVOX.CFG.lock: cannot take the writers' lock: the file system has no file locks (No "
                             "locks available), and this lock file cannot be made (Permission denied); nothing "
                             "was written\n");
      continue;
    }
    EXPECT_EQ(slept, milliseconds(10000));
    EXPECT_EQ(run.err, "chvoxctl: " + ctl.File() + ": another program is writing it (its lock file " + directory +
                           c.held + (c.holder.empty() ? "" : ", held by " + c.holder) +
                           "; remove it if no program is writing); waiting up to 10 s\n" + "chvoxctl: " + directory +
                           c.held + ": cannot take the writers' lock: another program holds this lock file" +
                           (c.holder.empty() ? "" : " (" + c.holder + ")") +
                           "; remove it if no program is writing; nothing was written\n");
  }
}

// A dead writer's lock file that another writer clears and takes again the
// moment after this one found it dead: under the clearing lock this one looks
// again, sees another file, and leaves the live writer's lock alone.
TEST(CtlLockFile, ALockFileTakenAgainWhileADeadOneIsClearedStays) {
  const std::string host = PosixFileSystem().HostName();
  PosixCtlFixture ctl;
  ctl.Write(FirstRunBytes());
  const FileState before = ctl.State();
  const std::filesystem::path lock = ctl.Directory() / "CHVOX.CFG.lock";
  std::ofstream(lock, std::ios::binary) << host + " " + std::to_string(GonePid()) + "\n";
  const std::string live = "elsewhere.example 4711\n";
  FaultyFileSystem files({CallKind::kLock, 0, 0}, {.locks = false});
  files.After(CallKind::kRead, 1, [&] {  // the dead writer's lock file read
    const std::filesystem::path other = ctl.Directory() / "other";
    std::ofstream(other, std::ios::binary) << live;
    std::filesystem::rename(other, lock);
  });
  const CtlRun run = ctl.Run(files, [](milliseconds) {}, {"set", "bgText=1"});
  EXPECT_EQ(run.status, Status::kFileError);
  EXPECT_THAT(run.err, HasSubstr("held by process 4711 on elsewhere.example"));
  EXPECT_EQ(Content(lock), live);
  EXPECT_EQ(ctl.State(), before);
}

}  // namespace
}  // namespace chvox::test
