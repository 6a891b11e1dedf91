// chvoxctl's commands in-process where POSIX alone shows them: symbolic and
// hard links, the link rule, permissions, a FIFO, names no other system
// takes, a working directory with no name, and faults of the POSIX file seam.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ctl/posix_ctl_fixture.h"
#include "posix/posix_file_system.h"
#include "posix/working_directory.h"
#include "settings/faulty_file_system.h"
#include "settings/record_fixture.h"

namespace chvox::test {
namespace {

using ::testing::HasSubstr;
using Status = ctl::Status;
using Bytes = std::vector<uint8_t>;

enum class Setup { kNone, kShort, kDanglingLink, kReadFails, kLocked };

struct NameCase {
  std::vector<std::string> arguments;  // NAME stands for the hostile name
  Setup setup;                         // of the file by that name
  Status status;
  std::string shown;  // a part of standard output or error
};

// A file name or link target with a window-title sequence, a C1 control in
// UTF-8, a raw CSI byte and a byte that is no UTF-8: every message, check
// line and save error shows it with those as \xNN, and --json stays JSON.
TEST(CtlNames, EveryMessageShowsAHostileNameEscaped) {
  const std::string name = "bad\x1b]0;pwned\a\xc2\x9b\x9b\xff.cfg";
  const std::string shown = "bad\\x1B]0;pwned\\x07\\xC2\\x9B\\x9B\\xFF.cfg";
  const NameCase cases[] = {
      {{"-f", "NAME", "get", "fgText"}, Setup::kNone, Status::kMissingFile, shown + ": no such settings file"},
      {{"-f", "NAME", "get", "fgText"}, Setup::kShort, Status::kOk, "warning: "},
      {{"-f", "NAME", "check"}, Setup::kShort, Status::kFindings, shown + ": the file holds 10 bytes"},
      {{"-f", "NAME", "check", "--json"}, Setup::kShort, Status::kFindings, "\"file\": \""},
      {{"load", "NAME"}, Setup::kNone, Status::kFileError, shown + ": cannot open"},
      {{"set", "fgText=1"}, Setup::kDanglingLink, Status::kFileError, "/" + shown + "): cannot follow the path"},
      {{"reset"}, Setup::kDanglingLink, Status::kFileError, "/" + shown + "): cannot follow the path"},
      {{"-f", "NAME", "get", "fgText"}, Setup::kReadFails, Status::kFileError, shown + ": cannot read"},
      {{"-f", "NAME", "set", "fgText=1"}, Setup::kReadFails, Status::kFileError, shown + ": cannot read"},
      {{"-f", "NAME", "set", "fgText=1"}, Setup::kLocked, Status::kFileError, shown + ": another program is writing"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    PosixCtlFixture ctl;
    std::vector<std::string> arguments = c.arguments;
    std::replace(arguments.begin(), arguments.end(), std::string("NAME"), name);
    if (c.setup != Setup::kNone && c.setup != Setup::kDanglingLink)
      std::ofstream(ctl.Directory() / name) << std::string(c.setup == Setup::kShort ? 10 : kRecordSize, 'x');
    if (c.setup == Setup::kDanglingLink) std::filesystem::create_symlink(name, ctl.File());
    if (c.arguments[0] == "load") arguments[1] = (ctl.Directory() / name).string();
    const int locked = c.setup == Setup::kLocked ? open((ctl.Directory() / name).c_str(), O_RDONLY) : -1;
    if (locked >= 0) flock(locked, LOCK_SH);
    FaultyFileSystem files(c.setup == Setup::kReadFails ? Fault{CallKind::kRead, 1, EIO} : Fault{});
    const CtlRun run = ctl.Run(
        files, [](std::chrono::milliseconds) {}, arguments);
    if (locked >= 0) close(locked);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_THAT(run.out + run.err, HasSubstr(c.shown));
    EXPECT_TRUE(Inert(run.out)) << run.out;
    EXPECT_TRUE(Inert(run.err)) << run.err;
    if (c.arguments.back() == "--json") {
      const auto json = nlohmann::json::parse(run.out);
      EXPECT_TRUE(json["file"].get<std::string>().ends_with("/" + shown)) << run.out;
    }
  }
  // A name that is UTF-8 goes into JSON as it is, controls and all.
  PosixCtlFixture ctl;
  const std::string utf8Name = "\u009b\x1b[2J.cfg";
  std::ofstream(ctl.Directory() / utf8Name) << std::string(10, 'x');
  const CtlRun run = ctl.Run({"-f", utf8Name, "check", "--json"});
  EXPECT_EQ(nlohmann::json::parse(run.out)["file"], (ctl.Directory() / utf8Name).string());
}

// A link on the way to the file, in a sticky directory anyone may write and
// neither this user's nor the directory owner's, is refused by every command
// that writes, however the path reaches it: -C through it, -f through it, and
// a link of the user's own whose target passes through it; with the file
// there and without. The file system shows shared/ as such a directory; the
// same links followed where no one planted them show that the paths lead
// to private/ (but for a link of the user's to no file: no file is made).
TEST(CtlLinkRule, EveryWriterRefusesALinkPlantedOnTheWay) {
  const std::vector<std::string> commands[] = {
      {"-C", "shared/sub", "set", "fgText=3"},
      {"-f", "shared/sub/CHVOX.CFG", "reset", "--recovery"},
      {"-f", "mine.cfg", "load", "-"},
  };
  for (const bool planted : {false, true}) {
    for (const bool present : {false, true}) {
      for (const std::vector<std::string>& arguments : commands) {
        SCOPED_TRACE(::testing::PrintToString(arguments) + (planted ? " planted" : "") + (present ? " present" : ""));
        PosixCtlFixture ctl;
        const std::filesystem::path directory = ctl.Directory();
        std::filesystem::create_directories(directory / "private");
        std::filesystem::create_directories(directory / "shared");
        std::filesystem::create_symlink("../private", directory / "shared/sub");
        std::filesystem::create_symlink("shared/sub/CHVOX.CFG", directory / "mine.cfg");
        const std::filesystem::path file = directory / "private/CHVOX.CFG";
        const std::string zeros(kRecordSize, '\0');
        if (present) std::ofstream(file, std::ios::binary) << zeros;
        const auto content = [&]() -> std::optional<std::string> {
          std::ifstream in(file, std::ios::binary);
          if (!in) return std::nullopt;
          return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string shared = (directory / "shared").string();
        FaultyFileSystem files({CallKind::kLock, 0, 0}, {.sharedDirectory = planted ? shared.c_str() : nullptr});
        const CtlRun run = ctl.Run(
            files, [](std::chrono::milliseconds) {}, arguments, "fgText = 3\n");
        if (!planted && !present && arguments[1] == "mine.cfg") {  // a link to no file makes none
          EXPECT_THAT(run.err, HasSubstr("a symbolic link to a file that does not exist"));
          EXPECT_EQ(content(), std::nullopt);
          continue;
        }
        if (!planted) {
          EXPECT_EQ(run.status, Status::kOk) << run.err;
          EXPECT_NE(content().value_or(zeros), zeros);
          continue;
        }
        EXPECT_TRUE(files.Fired());
        EXPECT_EQ(run.status, Status::kFileError);
        EXPECT_THAT(run.err, HasSubstr("(" + shared +
                                       "/sub): cannot follow the path: a symbolic link in a sticky "
                                       "directory that anyone may write"));
        EXPECT_EQ(content(), present ? std::optional(zeros) : std::nullopt);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory / "private"), {}), present ? 1 : 0);
      }
    }
  }
}

std::optional<Bytes> Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Entries(const std::filesystem::path& directory) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(directory), {}));
}

// --backup: before the change is written, the file's every byte (past the
// record too) beside it, under its name and the local time, with its
// permissions; ".1" and on for a second's next ones. The name is printed
// whatever else is, and is the JSON's `backup`: null where nothing was
// written, so that no copy was made. A dry run says one would be kept.
TEST(CtlBackup, KeepsTheFileAsItWasBesideItUnderATimedName) {
  PosixCtlFixture ctl;
  Bytes old = AsBytes(FirstRunBytes());
  old.resize(400, 'x');
  ctl.Write(old);
  std::filesystem::permissions(ctl.File(), std::filesystem::perms(0640));
  const std::string first = ctl.File() + ".20250314-093005~";
  const std::string second = ctl.File() + ".20250314-093005.1~";

  const CtlRun made = ctl.Run({"set", "--backup", "fgText=3"});
  ASSERT_EQ(made.status, Status::kOk) << made.err;
  EXPECT_EQ(made.out, ctl.File() + ": backed up as " + first + "\n");
  EXPECT_EQ(Contents(first), old);
  EXPECT_EQ(std::filesystem::status(first).permissions(), std::filesystem::perms(0640));
  const std::optional<Bytes> afterFirst = ctl.Bytes();

  const CtlRun again = ctl.Run({"set", "--backup", "-v", "fgText=4"});
  EXPECT_EQ(again.out, ctl.File() + ": backed up as " + second + "\nfgText: 3 cyan -> 4 red\n");
  EXPECT_EQ(Contents(second), afterFirst);

  const CtlRun json = ctl.Run({"set", "--backup", "--json", "fgText=5"});
  EXPECT_EQ(nlohmann::json::parse(json.out)["backup"], ctl.File() + ".20250314-093005.2~");
  const CtlRun unchanged = ctl.Run({"set", "--backup", "--json", "fgText=5"});
  EXPECT_EQ(nlohmann::json::parse(unchanged.out)["backup"], nullptr);
  EXPECT_EQ(Entries(ctl.Directory()), 4U);

  const FileState before = ctl.State();
  const CtlRun dry = ctl.Run({"set", "-n", "--backup", "fgText=6"});
  EXPECT_EQ(dry.out, ctl.File() + ": a backup would be kept first\nfgText: 5 magenta -> 6 brown\n");
  EXPECT_EQ(nlohmann::json::parse(ctl.Run({"set", "-n", "--json", "--backup", "fgText=6"}).out)["backup"], nullptr);
  // Without --backup the JSON has no such key, and no copy is kept.
  EXPECT_FALSE(nlohmann::json::parse(ctl.Run({"set", "-n", "--json", "fgText=6"}).out).contains("backup"));
  EXPECT_EQ(ctl.State(), before);
  EXPECT_EQ(Entries(ctl.Directory()), 4U);
}

// Every command that changes the file keeps one; a missing file has none
// to keep. A name already taken, by a link or a directory, is passed over
// and never followed or replaced. A file saved in place (a second link) is
// backed up as well, and the backup of a linked name is beside the file the
// link leads to, spelled from where the path started.
TEST(CtlBackup, EveryChangeKeepsOneAndNoNameTakenIsReplaced) {
  PosixCtlFixture ctl;
  const CtlRun created = ctl.Run({"reset", "--backup", "--json"});
  EXPECT_EQ(nlohmann::json::parse(created.out)["created"], true);
  EXPECT_EQ(nlohmann::json::parse(created.out)["backup"], nullptr);
  EXPECT_EQ(Entries(ctl.Directory()), 1U);

  const std::filesystem::path outside = ctl.Directory() / "outside";
  std::filesystem::create_symlink(outside, ctl.File() + ".20250314-093005~");
  std::filesystem::create_directory(ctl.File() + ".20250314-093005.1~");
  const std::optional<Bytes> defaults = ctl.Bytes();
  const CtlRun loaded = ctl.Run({"load", "--backup", "--json"}, "fgText = 2\n");
  ASSERT_EQ(loaded.status, Status::kOk) << loaded.err;
  EXPECT_EQ(nlohmann::json::parse(loaded.out)["backup"], ctl.File() + ".20250314-093005.2~");
  EXPECT_EQ(Contents(ctl.File() + ".20250314-093005.2~"), defaults);
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::is_symlink(ctl.File() + ".20250314-093005~"));

  // Saved in place: the other name sees the change, the backup the old.
  const std::filesystem::path other = ctl.Directory() / "CHVOX.BAK";
  std::filesystem::create_hard_link(ctl.File(), other);
  const std::optional<Bytes> linked = ctl.Bytes();
  const CtlRun reset = ctl.Run({"reset", "--recovery", "--backup", "--json"});
  ASSERT_EQ(reset.status, Status::kOk) << reset.err;
  EXPECT_EQ(Contents(nlohmann::json::parse(reset.out)["backup"].get<std::string>()), linked);
  EXPECT_EQ(Contents(other), ctl.Bytes());

  // A link to the file: the backup is beside the file, named as it is.
  std::filesystem::create_directory(ctl.Directory() / "real");
  std::filesystem::copy_file(ctl.File(), ctl.Directory() / "real" / "board.cfg");
  std::filesystem::create_symlink("real/board.cfg", ctl.Directory() / "link.cfg");
  PosixFileSystem files;
  const CtlRun viaLink = ctl.RunInside(files, {"-f", "link.cfg", "set", "--backup", "fgText=9"});
  EXPECT_EQ(viaLink.out, "link.cfg: backed up as real/board.cfg.20250314-093005~\n") << viaLink.err;
  EXPECT_TRUE(std::filesystem::exists(ctl.Directory() / "real" / "board.cfg.20250314-093005~"));
}

struct WhichFileCase {
  std::vector<std::string> arguments;
  std::string input;
  // With --json: the members naming files, "$S" for the working directory
  // from the root, "$A" for it as the test names it (absolute, maybe with
  // its links); else standard error.
  std::string expected;
};

// --json gives `file` as given and `path` from the root: the working
// directory, each -C and -f joined, "." and "//" left out, links and ".."
// kept; none for standard input. diff's other side is read from the working
// directory whatever -C says, and has its own. A message about a missing or
// unreadable file says the directory it was looked for in, unless its name
// is from the root already; one about a write says what it said.
TEST(CtlPaths, JsonAndMessagesSayWhichFile) {
  PosixCtlFixture ctl;
  const std::filesystem::path& a = ctl.Directory();
  ctl.Write(FirstRunBytes());
  for (const char* directory : {"board", "empty", "isdir/CHVOX.CFG", "fifo"})
    std::filesystem::create_directories(a / directory);
  std::filesystem::copy_file(ctl.File(), a / "board" / "CHVOX.CFG");
  std::filesystem::create_directory_symlink("board", a / "link");
  ASSERT_EQ(mkfifo((a / "fifo" / "CHVOX.CFG").c_str(), 0600), 0);
  std::ofstream(a / "doc.toml") << "fgText = 3\n";
  const RecordBytes record = FirstRunBytes();
  const std::string piped(record.begin(), record.end());
  const std::string made = " (chvoxcfg, or chvoxctl set, load or reset, makes it)\n";
  const WhichFileCase cases[] = {
      {{"check", "--json"}, "", R"({"file": "CHVOX.CFG", "path": "$S/CHVOX.CFG"})"},
      {{"-C", "board", "check", "--json"}, "", R"({"file": "board/CHVOX.CFG", "path": "$S/board/CHVOX.CFG"})"},
      {{"-C", "./board//.", "-C", "", "check", "--json"},
       "",
       R"({"file": "./board//./CHVOX.CFG", "path": "$S/board/CHVOX.CFG"})"},
      {{"-C", "link", "-f", "../CHVOX.CFG", "check", "--json"},
       "",
       R"({"file": "link/../CHVOX.CFG", "path": "$S/link/../CHVOX.CFG"})"},
      {{"-C", a.string() + "/board", "check", "--json"},
       "",
       R"({"file": "$A/board/CHVOX.CFG", "path": "$A/board/CHVOX.CFG"})"},
      {{"-f", "-", "check", "--json"}, piped, R"({"file": "-"})"},
      {{"-C", "board", "set", "--json", "-n", "fgText=3"},
       "",
       R"({"file": "board/CHVOX.CFG", "path": "$S/board/CHVOX.CFG"})"},
      {{"reset", "--json", "-n"}, "", R"({"file": "CHVOX.CFG", "path": "$S/CHVOX.CFG"})"},
      {{"-C", "board", "load", "--json", "-n", "doc.toml"},
       "",
       R"({"file": "board/CHVOX.CFG", "path": "$S/board/CHVOX.CFG"})"},
      {{"-C", "board", "diff", "--json", "doc.toml"},
       "",
       R"({"file": "board/CHVOX.CFG", "path": "$S/board/CHVOX.CFG", "other": "doc.toml", "otherPath": "$S/doc.toml"})"},
      {{"-C", "board", "diff", "--json", "--record", "CHVOX.CFG"},
       "",
       R"({"file": "board/CHVOX.CFG", "path": "$S/board/CHVOX.CFG", "other": "CHVOX.CFG", "otherPath": "$S/CHVOX.CFG"})"},
      {{"diff", "--json", "-"}, "fgText = 3\n", R"({"file": "CHVOX.CFG", "path": "$S/CHVOX.CFG", "other": "-"})"},
      {{"-C", "empty", "get", "fgText"}, "", "chvoxctl: empty/CHVOX.CFG: no such settings file in $S/empty" + made},
      {{"-C", "board", "diff", "--record", "gone.cfg"}, "", "chvoxctl: gone.cfg: no such settings file in $S" + made},
      {{"-C", a.string() + "/empty", "get", "fgText"},
       "",
       "chvoxctl: $A/empty/CHVOX.CFG: no such settings file" + made},
      {{"load", "gone.toml"}, "", "chvoxctl: gone.toml: cannot open: No such file or directory (in $S)\n"},
      {{"-C", "fifo", "list"},
       "",
       "chvoxctl: fifo/CHVOX.CFG: cannot open for reading: not a regular file (in $S/fifo)\n"},
      {{"-C", "gone", "set", "fgText=3"},
       "",
       "chvoxctl: gone/CHVOX.CFG: cannot follow the path: No such file or directory (in $S/gone)\n"},
      {{"-C", "isdir", "set", "fgText=3"}, "", "chvoxctl: isdir/CHVOX.CFG: may not be written: Is a directory\n"},
  };
  const std::string start = std::filesystem::canonical(a).string();
  const auto placed = [&](std::string text) {
    for (const auto& [mark, directory] : {std::pair{"$S", start}, std::pair{"$A", a.string()}}) {
      for (size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += directory.size())
        text.replace(at, 2, directory);
    }
    return text;
  };
  for (const WhichFileCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    PosixFileSystem files;
    const CtlRun run = ctl.RunInside(files, c.arguments, c.input);
    if (!c.expected.starts_with("{")) {
      EXPECT_EQ(run.err, placed(c.expected));
      continue;
    }
    EXPECT_EQ(run.err, "");
    nlohmann::json named = nlohmann::json::parse(run.out);
    for (const char* other : {"changed", "created", "dryRun", "changes", "size", "sound", "findings", "differ"})
      named.erase(other);
    EXPECT_EQ(named, nlohmann::json::parse(placed(c.expected)));
  }
  // A read that fails, of a file named from the working directory.
  FaultyFileSystem failing({CallKind::kRead, 1, EIO});
  EXPECT_EQ(ctl.RunInside(failing, {"get", "fgText"}).err,
            "chvoxctl: CHVOX.CFG: cannot read: Input/output error (in " + start + ")\n");
}

// Directories one in the other, entered, until the working directory has no
// name (deeper than PATH_MAX); removed again, by relative names, on the way
// out.
class NamelessDirectory {
 public:
  NamelessDirectory() {
    while (WorkingDirectoryName()) {
      if (mkdir(kLevel.c_str(), 0700) != 0 || chdir(kLevel.c_str()) != 0) break;
      ++depth_;
    }
  }
  ~NamelessDirectory() {
    unlink("CHVOX.CFG");
    for (; depth_ > 0; --depth_) {
      if (chdir("..") != 0 || rmdir(kLevel.c_str()) != 0) break;
    }
  }
  NamelessDirectory(const NamelessDirectory&) = delete;
  NamelessDirectory& operator=(const NamelessDirectory&) = delete;

 private:
  inline static const std::string kLevel = std::string(200, 'd');
  int depth_ = 0;
};

// A working directory deeper than PATH_MAX has no name: no `path` for a
// relative file, and the messages give the directory as it was given.
TEST(CtlPaths, AWorkingDirectoryWithNoNameGivesNoPath) {
  ScratchDirectory scratch(ScratchDirectory::Enter::Yes);
  const NamelessDirectory deep;
  ASSERT_FALSE(WorkingDirectoryName());
  PosixFileSystem files;
  const CtlRun made = PosixCtlFixture::RunHere(files, {"reset", "--json"});
  EXPECT_EQ(made.status, Status::kOk) << made.err;
  const nlohmann::json report = nlohmann::json::parse(made.out);
  EXPECT_EQ(report["file"], "CHVOX.CFG");
  EXPECT_FALSE(report.contains("path")) << made.out;
  // A file named from the root has its path all the same.
  const std::string absolute = (scratch.path() / "CHVOX.CFG").string();
  const CtlRun dry = PosixCtlFixture::RunHere(files, {"-f", absolute, "set", "--json", "-n", "fgText=3"});
  EXPECT_EQ(nlohmann::json::parse(dry.out)["path"], absolute) << dry.out << dry.err;
  EXPECT_EQ(PosixCtlFixture::RunHere(files, {"-C", "sub", "get", "fgText"}).err,
            "chvoxctl: sub/CHVOX.CFG: no such settings file in sub (chvoxcfg, or chvoxctl set, load or reset, makes "
            "it)\n");
  EXPECT_EQ(PosixCtlFixture::RunHere(files, {"load", "gone.toml"}).err,
            "chvoxctl: gone.toml: cannot open: No such file or directory (in the working directory)\n");
}

}  // namespace
}  // namespace chvox::test
