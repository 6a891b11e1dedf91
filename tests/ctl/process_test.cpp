// chvoxctl as processes: many setting different settings of one file at the
// same moment, every change found afterwards, from a missing file (all race to
// make it) and from an existing one; a save the system refuses; and dry runs
// that must fail where the change would.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ctl/ctl_fixture.h"
#include "settings/record_fixture.h"
#include "settings/store/settings_table.h"

namespace chvox::test {
namespace {

// A value for each setting that differs from both default sets and from one
// round to the next.
std::string ValueFor(const Setting& s, int round) {
  switch (s.kind) {
    case SettingKind::kText:
      return s.capacity == 1 ? std::string(1, static_cast<char>('a' + round)) : "round " + std::to_string(round);
    case SettingKind::kYesNo:
      return round % 2 == 0 ? "yes" : "no";
    case SettingKind::kCount:
      return std::to_string(1000 + round);
    default:
      return std::to_string((s.firstRun.number + 1 + round) % (RangeOf(s.kind).max + 1));
  }
}

// Starts one child per argument list, all held back until every one has
// been forked, then let go together, each with `environment` (NAME=value)
// added to ours and killed by an alarm should it run for 30 s. Returns each
// exit status.
std::vector<int> RunAtOnce(const std::vector<std::vector<std::string>>& commands,
                           const std::vector<std::string>& environment = {}) {
  int gate[2];
  if (pipe(gate) != 0) return {};
  std::vector<pid_t> children;
  for (const auto& arguments : commands) {
    std::vector<char*> argv;
    std::string program = CHVOXCTL_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char byte = 0;
      while (read(gate[0], &byte, 1) < 0) {
      }
      for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      alarm(30);
      execv(argv[0], argv.data());
      _exit(127);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // end of file on the gate: every child goes
  std::vector<int> statuses;
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  return statuses;
}

TEST(CtlConcurrentSet, EveryChangeTakesEffect) {
  CtlFixture ctl;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    if (round == 3) std::filesystem::remove(ctl.File());  // once more from no file at all
    std::vector<std::vector<std::string>> commands;
    for (const Setting& s : kSettings) {
      commands.push_back({"-C", ctl.Directory().string(), "set", std::string(s.name) + "=" + ValueFor(s, round)});
    }
    const std::vector<int> statuses = RunAtOnce(commands);
    EXPECT_EQ(statuses, std::vector<int>(commands.size(), 0));
    for (const Setting& s : kSettings) {
      const CtlRun get = ctl.Run({"get", std::string(s.name)});
      EXPECT_EQ(get.out, ValueFor(s, round) + "\n") << s.name;
    }
    // Nothing is left behind: no temporary copies.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 1);
  }
}

// On a file system that gives no file lock (flock fails with ENOLCK, as on
// an NFSv3 mount without a lock manager; here a preloaded flock), writers
// take turns through the lock file: four sets of four settings at the same
// moment, twenty rounds, and every set that succeeded is in the file.
TEST(CtlConcurrentSet, WithoutFileLocksEverySetThatSucceededIsKept) {
  CtlFixture ctl;
  ctl.Write(FirstRunBytes());
  const std::vector<std::string> noLocks{std::string("LD_PRELOAD=") + NO_LOCKS_PRELOAD,
                                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  const auto value = [](const std::string& setting, int round) {
    if (setting == "fgText") return std::to_string(round % 16);
    if (setting == "bgText") return std::to_string(round % 8);
    return std::to_string(100 + round);
  };
  const std::vector<std::string> settings{"fgText", "bgText", "rowsBeforeMore", "bulletinsBeforeStop"};
  int lost = 0;
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<std::string>> commands;
    for (const std::string& s : settings)
      commands.push_back({"-C", ctl.Directory().string(), "set", s + "=" + value(s, round)});
    const std::vector<int> statuses = RunAtOnce(commands, noLocks);
    EXPECT_EQ(statuses, std::vector<int>(commands.size(), 0));
    for (size_t i = 0; i < settings.size(); ++i) {
      if (statuses[i] != 0) continue;
      const CtlRun get = ctl.Run({"get", settings[i]});
      if (get.out != value(settings[i], round) + "\n") ++lost;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 1);
  }
  EXPECT_EQ(lost, 0) << "sets that succeeded and are not in the file";
}

struct ProcessRun {
  int status;  // the exit status, or 128 and the signal
  std::string err;
};

// Runs chvoxctl in a child that `prepare` sets up between fork and exec, and
// that the alarm kills should it block for ten seconds.
ProcessRun RunChvoxctl(
    std::vector<std::string> arguments, const std::function<void()>& prepare = [] {}) {
  int error[2];
  if (pipe(error) != 0) return {-1, "no pipe"};
  std::vector<char*> argv{const_cast<char*>(CHVOXCTL_BINARY)};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(error[1], STDERR_FILENO);
    close(error[0]);
    close(error[1]);
    prepare();
    alarm(10);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(error[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got = 0; (got = read(error[0], buffer, sizeof buffer)) > 0;) message.append(buffer, got);
  close(error[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), message};
}

// Under a file size limit smaller than the record, the save's write fails
// (SIGXFSZ ignored, so EFBIG) and is reported as a failed file operation;
// nothing is left behind.
TEST(CtlFileErrors, AWriteOverTheSizeLimitFailsAsAFileError) {
  CtlFixture ctl;
  const ProcessRun run = RunChvoxctl({"-C", ctl.Directory().string(), "reset"}, [] {
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.status, static_cast<int>(ctl::Status::kFileError));
  EXPECT_EQ(run.err, "chvoxctl: " + ctl.File() + ": cannot write: File too large\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 0);
}

// Standard input on an endless writer of "y\n", as `yes |` gives it.
void EndlessPipe() {
  int ends[2];
  if (pipe(ends) != 0) _exit(126);
  if (fork() == 0) {
    close(ends[0]);
    // Ends with SIGPIPE once the reader has gone.
    while (write(ends[1], "y\ny\ny\ny\n", 8) > 0) {
    }
    _exit(0);
  }
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  close(ends[1]);
}

// A document or a record that standard input cannot give whole (a directory,
// a closed descriptor) is a failed file operation, not an empty one: status
// 5. One that never ends is refused as soon as it has given more than 1 MiB,
// as a document that long is: status 3. Nothing is written.
TEST(CtlFileErrors, AStandardInputThatCannotBeReadLoadsNothing) {
  CtlFixture ctl;
  ctl.Write(FirstRunBytes());
  const FileState before = ctl.State();
  const std::string directory = ctl.Directory().string();
  const std::string unreadable = "chvoxctl: standard input: cannot read: ";
  const std::string tooLong = "chvoxctl: standard input: more than 1 MiB, not a settings document\n";
  struct Input {
    std::string name;
    std::function<void()> prepare;
    ctl::Status status;
    std::string err;
  };
  const Input inputs[] = {
      {"a directory", [&] { dup2(open(directory.c_str(), O_RDONLY | O_DIRECTORY), STDIN_FILENO); },
       ctl::Status::kFileError, unreadable + "Is a directory\n"},
      {"closed", [] { close(STDIN_FILENO); }, ctl::Status::kFileError, unreadable + "Bad file descriptor\n"},
      {"/dev/zero", [] { dup2(open("/dev/zero", O_RDONLY), STDIN_FILENO); }, ctl::Status::kInvalidValue, tooLong},
      {"an endless pipe", EndlessPipe, ctl::Status::kInvalidValue, tooLong},
  };
  for (const Input& input : inputs) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"load"}, {"-f", "-", "get", "fgText"}, {"-f", "-", "check"}}) {
      SCOPED_TRACE(input.name + " " + command.back());
      std::vector<std::string> arguments{"-C", directory};
      arguments.insert(arguments.end(), command.begin(), command.end());
      const ProcessRun run = RunChvoxctl(arguments, input.prepare);
      EXPECT_EQ(run.status, static_cast<int>(input.status));
      EXPECT_EQ(run.err, input.err);
      EXPECT_EQ(ctl.State(), before);
    }
  }
}

// A FIFO or a device in the settings file's place is refused by every
// command at once, as by the editor (no command waits for a writer, least of
// all one holding the lock), and stays as it was.
TEST(CtlFileErrors, EveryCommandRefusesAFileThatIsNotARegularFile) {
  CtlFixture ctl;
  ASSERT_EQ(mkfifo(ctl.File().c_str(), 0644), 0);
  // The reading commands only ever open the file for reading, and say so.
  const std::string reading = ": cannot open for reading: not a regular file\n";
  const std::string writing = ": may not be written: not a regular file\n";
  const std::pair<std::vector<std::string>, std::string> commands[] = {
      {{"get", "fgText"}, reading},
      {{"list"}, reading},
      {{"dump"}, reading},
      {{"check"}, reading},
      {{"set", "fgText=1"}, writing},
      {{"load", "/dev/null"}, writing},
      {{"reset"}, writing},
  };
  for (const char* file : {"CHVOX.CFG", "/dev/zero"}) {
    for (const auto& [command, message] : commands) {
      SCOPED_TRACE(std::string(file) + " " + command.front());
      std::vector<std::string> arguments{"-C", ctl.Directory().string(), "-f", file};
      arguments.insert(arguments.end(), command.begin(), command.end());
      const ProcessRun run = RunChvoxctl(arguments);
      EXPECT_EQ(run.status, static_cast<int>(ctl::Status::kFileError)) << run.err;
      EXPECT_THAT(run.err, ::testing::EndsWith(message));
    }
  }
  struct stat info {};
  ASSERT_EQ(lstat(ctl.File().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 1);
}

// Each name in a directory with what it is: a file's bytes, a link's target,
// or that it is a directory, with its permissions.
std::map<std::string, std::string> Listing(const std::filesystem::path& directory) {
  std::map<std::string, std::string> listing;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    struct stat info {};
    lstat(entry.path().c_str(), &info);
    std::string what = std::to_string(info.st_mode) + " ";
    if (entry.is_symlink()) {
      what += "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      what += std::string(std::istreambuf_iterator<char>(in), {});
    }
    listing[entry.path().filename()] = what;
  }
  return listing;
}

void WriteFile(const std::string& path, const RecordBytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Between fork and exec: the user who has no privileges, as a change made by
// an ordinary user runs (root may do anything). Standard output, the dry
// run's lines, is not wanted.
void AsAnOrdinaryUser() {
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  if (geteuid() != 0) return;
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
    _exit(126);
}

// A dry run fails where the change would, with the same status and words,
// and leaves everything as it was; where the change would go through (a
// file it may write in a directory that takes no new file is saved in
// place), the dry run goes through too. Each row runs the dry run, then the
// change, as the same user: as an ordinary one where the row says so.
TEST(CtlDryRun, FailsWhereTheChangeWouldAndWritesNothing) {
  const bool root = geteuid() == 0;
  const struct passwd* nobody = getpwnam("nobody");
  struct Case {
    const char* name;
    std::string file;  // the -f operand
    void (*setup)(const std::filesystem::path& directory, uid_t ordinary);
    bool ordinaryUser;
    int status;
    std::string err;                        // how standard error ends; "" for nothing
    std::vector<std::string> options = {};  // the set's besides --dry-run
  };
  const Case cases[] = {
      {"AMissingDirectory", "nonexistent/d/CHVOX.CFG", [](const std::filesystem::path&, uid_t) {}, false, 5,
       ": cannot follow the path: No such file or directory\n"},
      {"ALinkToNothing", "CHVOX.CFG",
       [](const std::filesystem::path& d, uid_t) { std::filesystem::create_symlink("gone.cfg", d / "CHVOX.CFG"); },
       false, 5, ": cannot follow the path: a symbolic link to a file that does not exist\n"},
      {"ADirectoryInItsPlace", "CHVOX.CFG",
       [](const std::filesystem::path& d, uid_t) { std::filesystem::create_directory(d / "CHVOX.CFG"); }, false, 5,
       ": may not be written: Is a directory\n"},
      {"ANewFileInADirectoryOfMode555", "CHVOX.CFG",
       [](const std::filesystem::path& d, uid_t) { chmod(d.c_str(), 0555); }, true, 5,
       ": cannot create the new copy in its directory: Permission denied\n"},
      {"AWritableFileInADirectoryOfMode555", "CHVOX.CFG",
       [](const std::filesystem::path& d, uid_t ordinary) {
         const std::string file = (d / "CHVOX.CFG").string();
         WriteFile(file, FirstRunBytes());
         EXPECT_EQ(chown(file.c_str(), ordinary, static_cast<gid_t>(-1)), 0);
         chmod(d.c_str(), 0555);
       },
       true, 0, ""},
      // Saved in place, it would be; but a backup asked for cannot be kept
      // there, so nothing is written at all.
      {"ABackupOfAWritableFileInADirectoryOfMode555",
       "CHVOX.CFG",
       [](const std::filesystem::path& d, uid_t ordinary) {
         const std::string file = (d / "CHVOX.CFG").string();
         WriteFile(file, FirstRunBytes());
         EXPECT_EQ(chown(file.c_str(), ordinary, static_cast<gid_t>(-1)), 0);
         chmod(d.c_str(), 0555);
       },
       true,
       5,
       ": cannot keep a backup beside it: Permission denied\n",
       {"--backup"}},
      {"ABackupOfAWritableFileOfAnotherUsers",
       "CHVOX.CFG",
       [](const std::filesystem::path& d, uid_t) {
         const std::string file = (d / "CHVOX.CFG").string();
         WriteFile(file, FirstRunBytes());
         chmod(file.c_str(), 0666);
         chmod(d.c_str(), 0777);
       },
       true,
       0,
       "",
       {"--backup"}},
      {"AFileOfAnotherUsersOrReadOnly", "CHVOX.CFG",
       [](const std::filesystem::path& d, uid_t) {
         const std::string file = (d / "CHVOX.CFG").string();
         WriteFile(file, FirstRunBytes());
         // Root's of mode 644 for nobody; for an ordinary user running the
         // test, a file of its own that it may only read.
         chmod(file.c_str(), geteuid() == 0 ? 0644 : 0444);
         chmod(d.c_str(), 0777);
       },
       true, 5, ": may not be written: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ordinaryUser && root && nobody == nullptr) {
      ADD_FAILURE() << "no user \"nobody\" to run as";
      continue;
    }
    CtlFixture ctl;
    const std::filesystem::path& directory = ctl.Directory();
    chmod(directory.c_str(), 0755);  // for "nobody" to enter
    c.setup(directory, root ? nobody->pw_uid : geteuid());
    const std::map<std::string, std::string> before = Listing(directory);
    const std::function<void()> prepare =
        c.ordinaryUser ? AsAnOrdinaryUser : [] { dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO); };
    std::vector<std::string> command{"-C", directory.string(), "-f", c.file, "set"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    std::vector<std::string> dryRun = command;
    dryRun.insert(dryRun.end(), {"--dry-run", "fgText=3"});
    std::vector<std::string> change = command;
    change.push_back("fgText=3");

    const ProcessRun dry = RunChvoxctl(dryRun, prepare);
    EXPECT_EQ(dry.status, c.status) << dry.err;
    EXPECT_EQ(Listing(directory), before) << "the dry run changed the directory";
    const ProcessRun real = RunChvoxctl(change, prepare);
    EXPECT_EQ(real.status, c.status) << real.err;
    EXPECT_EQ(dry.err, real.err);
    if (c.err.empty()) {
      EXPECT_EQ(dry.err, "");
    } else {
      EXPECT_THAT(dry.err, ::testing::EndsWith(c.err));
    }
    EXPECT_EQ(Listing(directory) != before, c.status == 0) << "the change is made exactly where it succeeds";
    chmod(directory.c_str(), 0755);  // for the scratch directory's removal
  }
}

// The backup's name is the local time's, as the time zone (TZ) gives it.
TEST(CtlBackup, IsNamedByTheLocalTime) {
  for (const auto& [zone, east] : {std::pair{"UTC0", 0}, std::pair{"XYZ-5", 5 * 3600}}) {
    SCOPED_TRACE(zone);
    CtlFixture ctl;
    WriteFile(ctl.File(), FirstRunBytes());
    const std::string variable = std::string("TZ=") + zone;
    const time_t before = time(nullptr);
    const ProcessRun run = RunChvoxctl({"-C", ctl.Directory().string(), "set", "--backup", "fgText=3"},
                                       [&] { putenv(const_cast<char*>(variable.c_str())); });
    const time_t after = time(nullptr);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (time_t t = before; t <= after; ++t) {
      const time_t shifted = t + east;
      tm utc{};
      gmtime_r(&shifted, &utc);
      std::array<char, 32> stamp{};
      strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &utc);
      names.push_back("CHVOX.CFG." + std::string(stamp.data()) + "~");
    }
    std::string made;
    for (const auto& entry : std::filesystem::directory_iterator(ctl.Directory()))
      if (entry.path().filename() != "CHVOX.CFG") made = entry.path().filename();
    EXPECT_THAT(names, ::testing::Contains(made));
  }
}

}  // namespace
}  // namespace chvox::test
