// The save in the setups operators meet: it succeeds wherever the file may be
// written, and the file keeps its links, owner, group, mode, ACL and other
// extended attributes, replaced by rename or written in place. Root may do
// anything, so the ordinary user who saves runs in a child as "nobody".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "posix/posix_file_system.h"
#include "settings/child_process.h"
#include "settings/fatal_io_error.h"
#include "settings/faulty_file_system.h"
#include "settings/posix/posix_storage.h"
#include "settings/record_fixture.h"
#include "settings/settings_store.h"
#include "settings/store_fixtures.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

namespace fs = std::filesystem;
using test::AsVector;
using test::Attempt;
using test::Entries;
using test::FileBytes;
using test::SampleRecord;
using test::WriteFileBytes;

const std::vector<uint8_t> kOld = AsVector(EncodeRecord(SampleRecord(1)));
const std::vector<uint8_t> kNew = AsVector(EncodeRecord(SampleRecord(2)));

// Everything about a file a save must keep.
struct FileTraits {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::map<std::string, std::string> attributes;  // ACLs among them
  bool operator==(const FileTraits&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FileTraits& t) {
  out << "owner " << t.owner << " group " << t.group << " mode " << std::oct << t.mode << std::dec << " links "
      << t.links;
  for (const auto& [name, value] : t.attributes) out << " " << name << "(" << value.size() << " bytes)";
  return out;
}

FileTraits TraitsOf(const fs::path& path) {
  FileTraits t;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) throw std::runtime_error("cannot examine " + path.string());
  t = {info.st_uid, info.st_gid, info.st_mode & 07777, info.st_nlink, {}};
  std::string names(4096, '\0');
  const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
  for (size_t at = 0; size > 0 && at < static_cast<size_t>(size);) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    std::string value(4096, '\0');
    const ssize_t got = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) t.attributes[name] = value.substr(0, static_cast<size_t>(got));
  }
  return t;
}

ino_t InodeOf(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

const struct passwd* Nobody() { return getpwnam("nobody"); }

void Must(bool done, const std::string& what) {
  if (!done) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An ACL giving "nobody" read and write ("u::rw-,u:nobody:rw-,g::r--,m::rw-,
// o::---"), written as the kernel's extended attribute: version 2, then each
// entry as tag, permissions (16 bits each) and ID (32 bits), little-endian.
void GrantNobody(const fs::path& path, bool asDefault = false) {
  constexpr uint32_t kNoId = 0xFFFFFFFF;
  struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  };
  const Entry entries[] = {
      {0x01, 6, kNoId}, {0x02, 6, Nobody()->pw_uid}, {0x04, 4, kNoId}, {0x10, 6, kNoId}, {0x20, 0, kNoId}};
  std::string value{'\x02', '\0', '\0', '\0'};
  for (const Entry& e : entries) {
    for (int i = 0; i < 2; ++i) value.push_back(static_cast<char>(e.tag >> (8 * i)));
    for (int i = 0; i < 2; ++i) value.push_back(static_cast<char>(e.permissions >> (8 * i)));
    for (int i = 0; i < 4; ++i) value.push_back(static_cast<char>(e.id >> (8 * i)));
  }
  const char* name = asDefault ? "system.posix_acl_default" : "system.posix_acl_access";
  if (setxattr(path.c_str(), name, value.data(), value.size(), 0) != 0)
    throw test::SkipInChild(std::string("no ACLs on this file system: ") + std::strerror(errno));
}

// A flag such as the immutable one, or the reason it cannot be set here.
std::string SetInodeFlag(const fs::path& path, int flag, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return std::strerror(errno);
  int flags = 0;
  std::string failure;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    failure = std::strerror(errno);
  } else {
    flags = on ? (flags | flag) : (flags & ~flag);
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) failure = std::strerror(errno);
  }
  close(fd);
  return failure;
}

enum class Saver { kRoot, kNobody };
enum class Path { kReplaced, kInPlace };

struct SaveCase {
  const char* name;
  // Prepares the scratch directory holding CHVOX.CFG with the old record.
  std::function<void()> setup;
  Saver saver;
  Path path;
  bool bindMounted = false;  // CHVOX.CFG is "elsewhere/bound.cfg" mounted over it
};
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kBound = "elsewhere/bound.cfg";

void OwnBy(const char* path, uid_t owner, gid_t group, mode_t mode) {
  Must(chown(path, owner, group) == 0, std::string("chown ") + path);
  Must(chmod(path, mode) == 0, std::string("chmod ") + path);
}

const SaveCase kSaveCases[] = {
    {"AnOrdinaryFileIsReplaced", [] {}, Saver::kRoot, Path::kReplaced},
    {"AHardLinkedFileIsWrittenInPlaceSoEveryNameGetsTheRecord",
     [] { Must(link(kSettingsFileName, "other-name.cfg") == 0, "link"); }, Saver::kRoot, Path::kInPlace},
    {"AFileInADirectoryTheUserMayNotWrite",
     [] {
       OwnBy(kSettingsFileName, Nobody()->pw_uid, Nobody()->pw_gid, 0644);
       OwnBy(".", Nobody()->pw_uid, Nobody()->pw_gid, 0555);
     },
     Saver::kNobody, Path::kInPlace},
    {"AFileInAnImmutableDirectory",
     [] {
       if (const std::string why = SetInodeFlag(".", FS_IMMUTABLE_FL, true); !why.empty())
         throw test::SkipInChild("the immutable attribute cannot be set here: " + why);
     },
     Saver::kRoot, Path::kInPlace},
    {"AFileOfAnotherOwnerInAStickyDirectory",
     [] {
       OwnBy(kSettingsFileName, 0, 0, 0666);
       OwnBy(".", 0, 0, 01777);
     },
     Saver::kNobody, Path::kInPlace},
    {"AFileOfAnotherOwnerKeepsItsOwnerAndGroup",
     [] {
       OwnBy(kSettingsFileName, 0, 0, 0666);
       OwnBy(".", 0, 0, 0777);
     },
     Saver::kNobody, Path::kInPlace},
    {"AnAclAndItsMaskAreCopiedExactly",
     [] {
       OwnBy(kSettingsFileName, 0, 0, 0640);
       GrantNobody(kSettingsFileName);
     },
     Saver::kRoot, Path::kReplaced},
    {"AUserTheAclLetsWriteSavesInPlaceAndKeepsTheAcl",
     [] {
       OwnBy(kSettingsFileName, 0, 0, 0640);
       GrantNobody(kSettingsFileName);
       OwnBy(".", 0, 0, 0777);
     },
     Saver::kNobody, Path::kInPlace},
    {"UserAttributesAreCopied",
     [] {
       if (setxattr(kSettingsFileName, "user.origin", "board", 5, 0) != 0)
         throw test::SkipInChild(std::string("no user attributes here: ") + std::strerror(errno));
     },
     Saver::kRoot, Path::kReplaced},
    // The new copy inherits an ACL from the directory that the old file did not have.
    {"ADirectorysDefaultAclIsNotAddedToTheFile", [] { GrantNobody(".", true); }, Saver::kRoot, Path::kReplaced},
    {"ABindMountedFileIsWrittenInPlace", [] {}, Saver::kRoot, Path::kInPlace, true},
};

class SaveWhereverWritableTest : public testing::TestWithParam<SaveCase> {
 protected:
  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
};

// Mounts elsewhere/bound.cfg over CHVOX.CFG in a mount namespace of the
// child's own, so nothing outlives the test.
void BindMount() {
  if (unshare(CLONE_NEWNS) != 0)
    throw test::SkipInChild(std::string("cannot make a mount namespace (needs root): ") + std::strerror(errno));
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    throw test::SkipInChild(std::string("cannot make mounts private: ") + std::strerror(errno));
  Must(mount(kBound, kSettingsFileName, nullptr, MS_BIND, nullptr) == 0, "bind mount");
}

TEST_P(SaveWhereverWritableTest, SavesAndKeepsEverythingAboutTheFile) {
  const SaveCase& c = GetParam();
  if (geteuid() != 0 || Nobody() == nullptr) GTEST_SKIP() << "needs root and a user \"nobody\" to set up";
  const fs::path file = c.bindMounted ? kBound : kSettingsFileName;
  if (c.bindMounted) {
    fs::create_directory("elsewhere");
    WriteFileBytes(kBound, kOld);
    WriteFileBytes(kSettingsFileName, {});
  } else {
    WriteFileBytes(kSettingsFileName, kOld);
  }
  const test::ChildResult prepared = test::RunInChild([&] {
    c.setup();
    return std::vector<std::string>{};
  });
  struct Restore {  // the immutable flag would keep the scratch directory from being removed
    ~Restore() { SetInodeFlag(".", FS_IMMUTABLE_FL, false); }
  } restore;
  if (prepared.skipReason) GTEST_SKIP() << *prepared.skipReason;
  ASSERT_EQ(prepared.failure, "");
  const FileTraits before = TraitsOf(file);
  const ino_t inode = InodeOf(file);
  const std::vector<std::string> entries = Entries(".");

  const test::ChildResult child = test::RunInChild([&] {
    if (c.bindMounted) BindMount();
    if (c.saver == Saver::kNobody) test::BecomeNobody();
    PosixFileSystem files;
    PosixStorage storage(files);
    std::vector<std::string> fields;
    test::AppendExit(fields, Attempt([&] { SaveSettings(storage, SampleRecord(2)); }));
    return fields;
  });
  if (child.skipReason) GTEST_SKIP() << *child.skipReason;
  ASSERT_EQ(child.failure, "");
  ASSERT_EQ(child.fields.size(), 3u);
  EXPECT_EQ(child.fields[0], "none") << child.fields[1] << child.fields[2];
  EXPECT_EQ(FileBytes(file), kNew);
  EXPECT_EQ(TraitsOf(file), before);
  EXPECT_EQ(InodeOf(file) == inode, c.path == Path::kInPlace) << "written in place: " << (InodeOf(file) == inode);
  EXPECT_EQ(Entries("."), entries);
  if (c.bindMounted) {
    EXPECT_EQ(FileBytes(kSettingsFileName), std::vector<uint8_t>{});  // under the mount, untouched
    EXPECT_EQ(Entries("elsewhere"), std::vector<std::string>{"bound.cfg"});
  }
  if (fs::exists("other-name.cfg")) {
    EXPECT_EQ(FileBytes("other-name.cfg"), kNew);
  }
}

INSTANTIATE_TEST_SUITE_P(Setups, SaveWhereverWritableTest, testing::ValuesIn(kSaveCases),
                         [](const testing::TestParamInfo<SaveCase>& param) { return std::string(param.param.name); });

class SaveTest : public testing::Test {
 protected:
  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
  PosixFileSystem files_;
  PosixStorage storage_{files_};
};

// A link that dangles when the save comes is refused as at start: the file it
// names is not invented, and the link stays as it was. The message names the
// link's target with its control bytes and broken UTF-8 made visible.
TEST_F(SaveTest, ALinkThatDanglesAtSaveTimeIsFatalAndNothingIsCreated) {
  const std::pair<std::string, std::string> links[] = {
      {"gone.cfg", "gone.cfg"},
      {"missing-directory/gone.cfg", "missing-directory/gone.cfg"},
      {"\x1b]0;pwned\a\x1b[2J\xc2\x9b\x9b\x7f\u00e9", "\\x1B]0;pwned\\x07\\x1B[2J\\xC2\\x9B\\x9B\\x7F\u00e9"},
  };
  for (const auto& [link, shown] : links) {
    SCOPED_TRACE(shown);
    fs::create_symlink(link, kSettingsFileName);
    const std::optional<ProgramExit> save = Attempt([&] { SaveSettings(storage_, SampleRecord(2)); });
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->status, 5);
    EXPECT_EQ(save->standardOutput, "Runtime error 005 at SaveSettings.resolve.\n");
    EXPECT_NE(save->standardError.find("symbolic link to a file that does not exist"), std::string::npos)
        << save->standardError;
    EXPECT_NE(save->standardError.find("(" + shown + ")"), std::string::npos) << save->standardError;
    EXPECT_EQ(fs::read_symlink(kSettingsFileName), link);
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
    fs::remove(kSettingsFileName);
  }
}

TEST_F(SaveTest, AChainOfLinksStaysAndItsLastTargetGetsTheRecord) {
  fs::create_directories("a/b");
  WriteFileBytes("a/b/real.cfg", kOld);
  fs::create_symlink("b/real.cfg", "a/middle");
  fs::create_symlink(fs::absolute("a/middle"), kSettingsFileName);
  SaveSettings(storage_, SampleRecord(2));
  EXPECT_EQ(FileBytes("a/b/real.cfg"), kNew);
  EXPECT_TRUE(fs::is_symlink("a/middle"));
  EXPECT_TRUE(fs::is_symlink(kSettingsFileName));
  EXPECT_EQ(Entries("a"), (std::vector<std::string>{"b", "middle"}));
  EXPECT_EQ(Entries("a/b"), std::vector<std::string>{"real.cfg"});
}

// Each kind of file that is not a regular file, at start and at the save.
TEST_F(SaveTest, EveryFileThatIsNotARegularFileIs005AndStaysAsItWas) {
  const std::vector<std::pair<const char*, std::function<bool()>>> kinds = {
      {"pipe", [] { return mkfifo(kSettingsFileName, 0644) == 0; }},
      {"socket",
       [] {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, kSettingsFileName);
         const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return made;
       }},
      {"device", [] { return mknod(kSettingsFileName, S_IFCHR | 0666, makedev(1, 3)) == 0; }},  // /dev/null's
  };
  ScriptedDevice device;
  Console console(device);
  for (const auto& [kind, make] : kinds) {
    SCOPED_TRACE(kind);
    if (!make()) {
      std::printf("no %s can be made here (%s): not tried\n", kind, std::strerror(errno));
      continue;
    }
    const auto type = fs::symlink_status(kSettingsFileName).type();
    SettingsRecord record;
    const std::optional<ProgramExit> load =
        Attempt([&] { LoadSettings(console, storage_, kSettingsFileName, record); });
    ASSERT_TRUE(load.has_value());
    EXPECT_EQ(load->status, 5);
    EXPECT_EQ(load->standardOutput, "Runtime error 005 at LoadSettings.open.\n");
    EXPECT_NE(load->standardError.find("not a regular file"), std::string::npos) << load->standardError;
    const std::optional<ProgramExit> save = Attempt([&] { SaveSettings(storage_, SampleRecord(2)); });
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->status, 5);
    EXPECT_EQ(save->standardOutput, "Runtime error 005 at SaveSettings.check.\n");
    EXPECT_NE(save->standardError.find("not a regular file"), std::string::npos) << save->standardError;
    EXPECT_EQ(fs::symlink_status(kSettingsFileName).type(), type);
    EXPECT_EQ(Entries("."), std::vector<std::string>{kSettingsFileName});
    fs::remove(kSettingsFileName);
  }
}

// A working directory whose path is longer than PATH_MAX: the file loads and
// saves, through a link too. The deep tree is made and removed in a child,
// one level at a time, since no path can name its bottom.
TEST_F(SaveTest, AWorkingDirectoryDeeperThanPathMaxLoadsAndSaves) {
  const std::string level(200, 'd');
  constexpr int kLevels = 24;  // 24 x 201 bytes: beyond 4096
  const test::ChildResult child = test::RunInChild([&] {
    for (int i = 0; i < kLevels; ++i) Must(mkdir(level.c_str(), 0755) == 0 && chdir(level.c_str()) == 0, "descend");
    Must(mkdir("real", 0755) == 0, "mkdir");
    WriteFileBytes("real/settings.cfg", kOld);
    Must(symlink("real/settings.cfg", kSettingsFileName) == 0, "symlink");
    PosixFileSystem files;
    PosixStorage storage(files);
    ScriptedDevice device;
    Console console(device);
    SettingsRecord record;
    std::vector<std::string> fields;
    test::AppendExit(fields, Attempt([&] { LoadSettings(console, storage, kSettingsFileName, record); }));
    fields.push_back(record == SampleRecord(1) ? "loaded" : "not loaded");
    test::AppendExit(fields, Attempt([&] { SaveSettings(storage, SampleRecord(2)); }));
    fields.push_back(FileBytes("real/settings.cfg") == kNew ? "saved" : "not saved");
    fields.push_back(fs::is_symlink(kSettingsFileName) ? "link" : "no link");
    for (const std::string& name : Entries(".")) fields.push_back(name);
    unlink(kSettingsFileName);
    unlink("real/settings.cfg");
    rmdir("real");
    for (int i = 0; i < kLevels; ++i) Must(chdir("..") == 0 && rmdir(level.c_str()) == 0, "climb");
    return fields;
  });
  ASSERT_EQ(child.failure, "");
  EXPECT_EQ(child.fields, (std::vector<std::string>{"none", "none", "none", "loaded", "none", "none", "none", "saved",
                                                    "link", kSettingsFileName, "real"}));
}

// With SIGXFSZ ignored a write past the file-size limit fails with EFBIG: 101
// with the usual clean-up, never a kill or a file cut short.
TEST_F(SaveTest, AFileSizeLimitBelowARecordIs101AndLeavesEverythingAsItWas) {
  struct LimitCase {
    const char* name;
    bool existing;
    bool linked;  // a second name: the save goes in place
    const char* line;
  };
  for (const LimitCase& c : {LimitCase{"first run", false, false, "Runtime error 101 at LoadSettings.write.\n"},
                             LimitCase{"replacement", true, false, "Runtime error 101 at SaveSettings.write.\n"},
                             LimitCase{"in place", true, true, "Runtime error 101 at SaveSettings.overwrite.\n"}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> longer = kOld;
    longer.resize(500, 0x5A);  // bigger than the limit, so only the write itself can be refused
    if (c.existing) WriteFileBytes(kSettingsFileName, longer);
    if (c.linked) {
      ASSERT_EQ(link(kSettingsFileName, "other-name.cfg"), 0);
    }
    const test::ChildResult child = test::RunInChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{100, 100};
      Must(setrlimit(RLIMIT_FSIZE, &limit) == 0, "setrlimit");
      PosixFileSystem files;
      PosixStorage storage(files);
      ScriptedDevice device;
      Console console(device);
      SettingsRecord record;
      std::vector<std::string> fields;
      test::AppendExit(fields, Attempt([&] {
                         if (c.existing) {
                           SaveSettings(storage, SampleRecord(2));
                         } else {
                           LoadSettings(console, storage, kSettingsFileName, record);
                         }
                       }));
      return fields;
    });
    ASSERT_EQ(child.failure, "");
    ASSERT_EQ(child.fields.size(), 3u);
    EXPECT_EQ(child.fields[0], "101");
    EXPECT_EQ(child.fields[1], c.line);
    EXPECT_NE(child.fields[2].find(std::strerror(EFBIG)), std::string::npos) << child.fields[2];
    if (c.existing) {
      EXPECT_EQ(FileBytes(kSettingsFileName), longer);
    }
    std::vector<std::string> expected;
    if (c.existing) expected.emplace_back(kSettingsFileName);
    if (c.linked) expected.emplace_back("other-name.cfg");
    EXPECT_EQ(Entries("."), expected);
    for (const std::string& name : Entries(".")) fs::remove(name);
  }
}

pid_t DeadProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A killed save's copy of CHVOX.CFG, as the program names it: its prefix, the
// file's name, the writer's process number and a random part.
std::string CopyName(const std::string& writer, const std::string& random = "Xq3kP0aZ") {
  return ".chvox-" + std::string(kSettingsFileName) + "." + writer + "." + random;
}

// A save clears what killed saves of this file left, and nothing else: a
// person's own copy under a name of the old kind, whatever its number, stays.
TEST_F(SaveTest, LeftoversOfWritersThatAreGoneAreRemovedAndNothingElse) {
  const std::string dead = std::to_string(DeadProcess());
  const std::string self = std::to_string(getpid());
  const std::string alive = std::to_string(getppid());
  WriteFileBytes(kSettingsFileName, kOld);
  const std::vector<std::string> removed = {CopyName(dead), CopyName(self), CopyName(dead, "00000000")};
  for (const std::string& name : removed) WriteFileBytes(name, kOld);
  const std::vector<std::string> kept = {
      CopyName(alive),                                       // its writer may still rename it
      std::string(kSettingsFileName) + "." + dead + ".tmp",  // a person's name for a copy
      CopyName("0" + dead),                                  // not a process number as this program writes one
      CopyName(dead, "Xq3kP0a"),                             // a random part too short
      CopyName(dead, "Xq3kP0aZ9"),                           // too long
      CopyName(dead, "Xq3k-0aZ"),                            // not of its letters and digits
      CopyName(dead) + ".tmp",                               // not of the kind
      CopyName(dead).substr(1),                              // without the program's prefix
      ".chvox-OTHER.CFG." + dead + ".Xq3kP0aZ",              // another file's
      std::string(kSettingsFileName) + ".lock",              // a lock file beside it
  };
  for (const std::string& name : kept) WriteFileBytes(name, kOld);
  const std::string big = CopyName(std::to_string(DeadProcess()));
  WriteFileBytes(big, std::vector<uint8_t>(kRecordSize + 1, 1));  // more than this program writes
  const std::string directory = CopyName(std::to_string(DeadProcess()));
  fs::create_directory(directory);
  // A name of the kind that the operator made a second name of a file of theirs.
  const std::string linked = CopyName(std::to_string(DeadProcess()));
  WriteFileBytes("operator.cfg", kOld);
  fs::create_hard_link("operator.cfg", linked);

  SaveSettings(storage_, SampleRecord(2));
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {kSettingsFileName, big, directory, linked, "operator.cfg"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries("."), expected);
  EXPECT_EQ(FileBytes(kSettingsFileName), kNew);
  for (const std::string& name : kept) EXPECT_EQ(FileBytes(name), kOld) << name;
}

}  // namespace
}  // namespace chvox

namespace chvox {
namespace {

struct NeverWait final : LockWait {
  Next Pause(const LockWaitReason&, std::chrono::milliseconds) override { return Next::kGiveUp; }
};

enum class Owner { kRoot, kNobody };
// Where the link in shared/ stands on the saved path: the file's own name, a
// directory on the way, or a directory on the way of the saver's own link's
// target.
enum class Shape { kLastName, kOnTheWay, kThroughTarget };
struct LinkCase {
  const char* name;
  mode_t directoryMode;
  Owner directoryOwner;
  Owner linkOwner;
  bool followed;
  Shape shape = Shape::kLastName;
};

uid_t UidOf(Owner owner) { return owner == Owner::kRoot ? 0 : Nobody()->pw_uid; }

// The system's rule for links in sticky directories anyone may write, kept by
// the save itself (root saves here, whatever fs.protected_symlinks says): a
// link there is followed only when it is the saver's or the directory owner's,
// and that for every link on the way, not only the file's own name.
TEST(SaveLinkRule, ALinkPlantedInAStickyWorldWritableDirectoryIsRefused) {
  if (geteuid() != 0 || Nobody() == nullptr) GTEST_SKIP() << "needs root and a user \"nobody\" to own the links";
  const LinkCase cases[] = {
      {"AnotherUsersLinkInASharedStickyDirectory", 01777, Owner::kRoot, Owner::kNobody, false},
      {"TheSaversOwnLink", 01777, Owner::kRoot, Owner::kRoot, true},
      {"TheDirectoryOwnersLink", 01777, Owner::kNobody, Owner::kNobody, true},
      {"AWorldWritableDirectoryThatIsNotSticky", 0777, Owner::kRoot, Owner::kNobody, true},
      {"AStickyDirectoryOnlyItsOwnerMayWrite", 01775, Owner::kRoot, Owner::kNobody, true},
      {"AnotherUsersDirectoryLinkOnTheWay", 01777, Owner::kRoot, Owner::kNobody, false, Shape::kOnTheWay},
      {"TheSaversOwnDirectoryLinkOnTheWay", 01777, Owner::kRoot, Owner::kRoot, true, Shape::kOnTheWay},
      {"TheDirectoryOwnersDirectoryLinkOnTheWay", 01777, Owner::kNobody, Owner::kNobody, true, Shape::kOnTheWay},
      {"AnotherUsersDirectoryLinkOnTheSaversLinksWay", 01777, Owner::kRoot, Owner::kNobody, false,
       Shape::kThroughTarget},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
    WriteFileBytes("private.cfg", kOld);
    ASSERT_EQ(chmod("private.cfg", 0600), 0);
    ASSERT_TRUE(fs::create_directory("shared"));
    // shared/CHVOX.CFG -> ../private.cfg, or shared/sub -> .. (this directory).
    const bool lastName = c.shape == Shape::kLastName;
    const std::string link = lastName ? "shared/CHVOX.CFG" : "shared/sub";
    fs::create_symlink(lastName ? "../private.cfg" : "..", link);
    ASSERT_EQ(lchown(link.c_str(), UidOf(c.linkOwner), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown("shared", UidOf(c.directoryOwner), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod("shared", c.directoryMode), 0);
    std::string path = lastName ? link : "shared/sub/private.cfg";
    if (c.shape == Shape::kThroughTarget) {
      fs::create_symlink(path, "mine.cfg");
      path = "mine.cfg";
    }
    PosixFileSystem files;
    PosixStorage storage(files);
    NeverWait wait;
    const std::optional<ProgramExit> save = Attempt([&] {
      const SettingsUpdate update = OrFatalIoError(
          UpdateSettingsFile(storage, path, wait, [](const SettingsFile&) { return EncodeRecord(SampleRecord(2)); }));
      EXPECT_FALSE(update.lateFailure.has_value());
    });
    EXPECT_EQ(FileBytes("private.cfg"), c.followed ? kNew : kOld);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Entries("shared"), std::vector<std::string>{fs::path(link).filename()});
    if (c.followed) {
      EXPECT_FALSE(save.has_value()) << save->standardError;
    } else {
      ASSERT_TRUE(save.has_value());
      EXPECT_EQ(save->status, 5);
      EXPECT_EQ(save->standardOutput, "Runtime error 005 at SaveSettings.resolve.\n");
      // The refused link by its name: the path's own, or where the links led.
      const std::string named = lastName ? "chvoxcfg: " + link + ":" : "chvoxcfg: " + path + " (shared/sub):";
      EXPECT_EQ(save->standardError.find(named), 0u) << save->standardError;
      EXPECT_NE(save->standardError.find("sticky directory"), std::string::npos) << save->standardError;
    }
  }
}

// A new file's name may be as long as a directory entry may be: a file system
// without unnamed files gets a temporary copy whose name is cut to fit, and a
// killed save's copy under such a cut name is cleared by the next save.
TEST(SaveLongName, ANewFileWithTheLongestNameIsMadeAndSavedAgain) {
  const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
  const std::string dead = "." + std::to_string(DeadProcess()) + ".Xq3kP0aZ";
  for (const size_t length : {size_t{240}, size_t{250}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    const std::string leftover = ".chvox-" + name.substr(0, 255 - 7 - dead.size()) + dead;
    for (const bool unnamedFiles : {true, false}) {
      test::FaultyFileSystem files({test::CallKind::kLock, 0, 0}, test::Traits{unnamedFiles});
      PosixStorage storage(files);
      NeverWait wait;
      for (const int variant : {1, 2}) {  // made, then saved again
        if (variant == 2) WriteFileBytes(leftover, kOld);
        const std::optional<ProgramExit> save = Attempt([&] {
          const SettingsUpdate update = OrFatalIoError(UpdateSettingsFile(
              storage, name, wait, [&](const SettingsFile&) { return EncodeRecord(SampleRecord(variant)); }));
          EXPECT_FALSE(update.lateFailure.has_value());
        });
        EXPECT_FALSE(save.has_value()) << save->standardError;
        EXPECT_EQ(FileBytes(name), AsVector(EncodeRecord(SampleRecord(variant))));
        EXPECT_EQ(Entries("."), std::vector<std::string>{name});
      }
      fs::remove(name);
    }
  }
}

}  // namespace
}  // namespace chvox
