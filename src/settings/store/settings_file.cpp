#include "settings/store/settings_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "path/path.h"
#include "posix/seam_descriptor.h"
#include "settings/store/lock_file.h"
namespace chvox {
namespace {

constexpr auto kRead = IoDirection::kRead;
constexpr auto kWrite = IoDirection::kWrite;

constexpr IoStep kLoadResolve{"LoadSettings.resolve", kRead, "cannot follow the path"};
constexpr IoStep kLoadOpen{"LoadSettings.open", kRead, "cannot open for reading and writing"};
constexpr IoStep kReadOpen{"ReadSettingsFile.open", kRead, "cannot open for reading"};
constexpr IoStep kLoadCreate{"LoadSettings.create", kWrite, "cannot create"};
constexpr IoStep kLoadWrite{"LoadSettings.write", kWrite, "cannot write the first-run settings"};
constexpr IoStep kLoadCloseNew{"LoadSettings.closeNew", kWrite, "cannot close after writing the first-run settings"};
constexpr IoStep kLoadReopen{"LoadSettings.reopen", kRead, "cannot open again for reading and writing"};
constexpr IoStep kLoadClose{"LoadSettings.close", kWrite, "cannot close"};

constexpr IoStep kSaveLock{"SaveSettings.lock", kWrite, "cannot take the writers' lock"};
constexpr IoStep kSaveRead{"SaveSettings.read", kRead, "cannot read"};
constexpr IoStep kSaveResolve{"SaveSettings.resolve", kRead, "cannot follow the path"};
constexpr IoStep kSaveStat{"SaveSettings.stat", kRead, "cannot examine"};
constexpr IoStep kSaveCheck{"SaveSettings.check", kWrite, "may not be written"};
constexpr IoStep kSaveCreate{"SaveSettings.create", kWrite, "cannot create the new copy in its directory"};
constexpr IoStep kSaveOwner{"SaveSettings.owner", kWrite, "cannot give the new copy the file's owner"};
constexpr IoStep kSaveAttributes{"SaveSettings.attributes", kWrite, "cannot give the new copy the file's attributes"};
constexpr IoStep kSaveMode{"SaveSettings.mode", kWrite, "cannot give the new copy the file's permissions"};
constexpr IoStep kSaveWrite{"SaveSettings.write", kWrite, "cannot write"};
constexpr IoStep kSaveSync{"SaveSettings.sync", kWrite, "cannot flush to disk"};
constexpr IoStep kSaveLink{"SaveSettings.link", kWrite, "cannot name the new copy"};
constexpr IoStep kSaveClose{"SaveSettings.close", kWrite, "cannot close"};
constexpr IoStep kSaveRename{"SaveSettings.rename", kWrite, "cannot replace"};
constexpr IoStep kSaveSyncDir{"SaveSettings.syncDir", kWrite, "cannot flush its directory to disk"};
constexpr IoStep kSaveOverwrite{"SaveSettings.overwrite", kWrite, "cannot write in place"};
constexpr IoStep kSaveTruncate{"SaveSettings.truncate", kWrite, "cannot cut to the record's size"};

constexpr int kAccessDenied = 5;
constexpr std::string_view kNotRegular = "not a regular file";
constexpr std::string_view kDanglingLink = "a symbolic link to a file that does not exist";
constexpr std::string_view kPlantedLink =
    "a symbolic link in a sticky directory that anyone may write, owned by neither this user nor the directory's "
    "owner";
constexpr std::string_view kLockHeld = "another program holds the file's lock; nothing was written";
constexpr std::string_view kNothingWritten = "; nothing was written";
// The longest name a directory entry may have on the usual file systems.
constexpr size_t kNameMax = 255;
// As many symbolic links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

// Every step gives its failure as a value (StoreResult, or an optional
// StoreFailure for a step that gives nothing else), which its caller hands
// on; the calls on the file seam under them give -errno, which the step that
// knows its name and file turns into one.

// A step the store refuses on its own account, with no errno: access denied,
// in the store's words.
StoreFailure Refusal(const IoStep& step, std::string_view reason, std::string_view file) {
  return StoreFailure{step, kAccessDenied, std::string(reason), std::string(file)};
}

// Once the record is in the file, a failed step no longer undoes the change:
// it is the change's late failure, the steps after it left undone, and the
// change is reported as made.
struct RecordWritten {
  std::optional<StoreFailure> lateFailure;
};
RecordWritten FailedLate(const IoStep& step, int error, std::string_view file) {
  return {FailureOf(step, error, file)};
}

// 0 or -errno. A write that makes no progress on a disk file means it is full.
int WriteAll(FileSystem& files, int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = files.Write(fd, bytes);
    if (written < 0) return static_cast<int>(written);
    if (written == 0) return -ENOSPC;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return 0;
}

// The number of bytes read (short only at the end of the file) or -errno.
ssize_t ReadRecord(FileSystem& files, int fd, RecordBytes& bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = files.Read(fd, std::span(bytes).subspan(filled));
    if (got < 0) return got;
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}

// A pipe, a socket or a device: refused whether or not it opened, since a
// pipe or a device would block the start or feed it endless bytes, and a
// socket does not open at all (ENXIO).
bool IsOtherThanFileOrDirectory(const struct stat& info) { return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode); }

using Descriptor = SeamDescriptor;

Descriptor Own(FileSystem& files, int fd) { return OwnThrough(files, fd); }

// Where the record goes: a name in a directory that is not a symbolic link
// (or does not exist yet).
struct Target {
  Descriptor directory;
  std::string name;
  std::string label;  // the path as given, and where its links lead
  std::string where;  // the name as the operator would spell it, its links followed
};

// A link's target as the operator would spell it from where the path started.
std::string Beside(const std::string& shown, const std::string& link) {
  return JoinPath(SplitPath(shown).leading, link);
}

// The system's rule for links in a sticky directory that anyone may write
// (/tmp), applied whatever the system is set to: such a link is followed only
// when it belongs to the user following it or to the directory's owner, so a
// link another user planted there cannot lead the save into a file of this
// user's. `label` names the link in a failure.
std::optional<StoreFailure> RefusePlanted(FileSystem& files, const IoStep& step, int directory, const std::string& name,
                                          const std::string& label) {
  struct stat holder {};
  if (const int result = files.StatAt(directory, "", holder, AT_EMPTY_PATH); result < 0)
    return FailureOf(step, -result, label);
  if ((holder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return std::nullopt;
  struct stat link {};
  if (const int result = files.StatAt(directory, name, link, AT_SYMLINK_NOFOLLOW); result < 0)
    return FailureOf(step, -result, label);
  if (link.st_uid != files.UserId() && link.st_uid != holder.st_uid) return Refusal(step, kPlantedLink, label);
  return std::nullopt;
}

// The steps a walk along a path fails as: the editor's load names its own.
struct WalkSteps {
  const IoStep& resolve;   // a name on the way that cannot be followed
  const IoStep& dangling;  // a chain of links that ends in a missing file
  const IoStep& check;     // a path that names a directory
};
constexpr WalkSteps kSaveWalk{kSaveResolve, kSaveResolve, kSaveCheck};
// At start a link that leads nowhere fails where the new file cannot be made.
constexpr WalkSteps kLoadWalk{kLoadResolve, kLoadCreate, kLoadOpen};

// Where a walk along a path has got to: a directory, held open, and the
// path that leads there as the operator would spell it ("" for where the
// walk began).
struct Place {
  Descriptor directory;
  std::string shown;
};

std::vector<std::string> NamesOf(std::string_view path) {
  std::vector<std::string> names;
  for (size_t at = 0; at <= path.size();) {
    const size_t slash = std::min(path.find('/', at), path.size());
    const std::string_view name = path.substr(at, slash - at);
    if (!name.empty() && name != ".") names.emplace_back(name);
    at = slash + 1;
  }
  return names;
}

// What a walk's failure to follow a name is, given its errno.
using WalkFailure = std::function<StoreFailure(int error)>;

// Walks into the directory `path` names from `at`, one name at a time, so
// that the link rule holds for every link on the way and not only for the
// last name: the system would follow the links among a path's directories
// itself, by its own setting. A link's target is walked the same way, from
// the directory it lives in; ".." goes up from where the walk is, as the
// system's own walk does. `links` counts the links followed in the whole
// walk. A name that cannot be followed fails as `failure` makes of its
// errno; a planted link as RefusePlanted says, named by `label`.
std::optional<StoreFailure> WalkInto(FileSystem& files, const WalkSteps& steps, Place& at, std::string_view path,
                                     int& links, const std::string& label, const WalkFailure& failure) {
  std::vector<std::string> pending;  // what is left to walk, the next name last
  const auto plan = [&](std::string_view more) {
    std::vector<std::string> names = NamesOf(more);
    pending.insert(pending.end(), std::make_move_iterator(names.rbegin()), std::make_move_iterator(names.rend()));
    if (!more.starts_with('/')) return 0;
    const int root = files.OpenAt(kWorkingDirectory, "/", O_PATH | O_DIRECTORY, 0);
    if (root < 0) return root;
    at = {Own(files, root), "/"};
    return 0;
  };
  if (const int result = plan(path)) return failure(-result);
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    std::string link;
    const int read = name == ".." ? -EINVAL : files.ReadLinkAt(at.directory.get(), name, link);
    if (read == -EINVAL) {  // a directory, or what should be one
      const int next = files.OpenAt(at.directory.get(), name, O_PATH | O_DIRECTORY | O_NOFOLLOW, 0);
      if (next < 0) return failure(-next);
      at = {Own(files, next), JoinPath(at.shown, name)};
      continue;
    }
    if (read < 0) return failure(-read);
    if (++links > kMaxLinks) return failure(ELOOP);
    if (auto planted = RefusePlanted(files, steps.resolve, at.directory.get(), name,
                                     label + " (" + JoinPath(at.shown, name) + ")"))
      return planted;
    if (const int result = plan(link)) return failure(-result);
  }
  return std::nullopt;
}

// Follows symbolic links one at a time (readlinkat from the directory each
// lives in), so a link stays a link and no path is ever made longer than the
// one given; the links among the directories on the way are followed the
// same way. A chain ending in a missing file is refused, as at start: the
// file it names is not invented.
StoreResult<Target> FindTarget(FileSystem& files, const std::string& path, const WalkSteps& steps = kSaveWalk) {
  PathSplit split = SplitPath(path);
  Place at{Own(files, -1), ""};
  if (!path.starts_with('/')) {  // an absolute path's walk starts at the root
    const int fd = files.OpenAt(kWorkingDirectory, ".", O_PATH | O_DIRECTORY, 0);
    if (fd < 0) return FailureOf(steps.resolve, -fd, path);
    at.directory = Own(files, fd);
  }
  int links = 0;
  const WalkFailure unfollowed = [&](int error) { return FailureOf(steps.resolve, error, path); };
  if (auto failed = WalkInto(files, steps, at, split.leading, links, path, unfollowed)) return *failed;
  Target target{std::move(at.directory), std::move(split.name), path, path};
  std::string shown = path;
  for (bool followed = false;; followed = true) {
    if (target.name.empty() || target.name == "." || target.name == "..")
      return FailureOf(steps.check, EISDIR, target.label);
    std::string link;
    const int result = files.ReadLinkAt(target.directory.get(), target.name, link);
    if (result == -EINVAL || (result == -ENOENT && !followed)) {  // not a link, or a file to make
      target.where = shown;
      return target;
    }
    if (result == -ENOENT) return Refusal(steps.dangling, kDanglingLink, target.label);
    if (result < 0) return FailureOf(steps.resolve, -result, target.label);
    if (++links > kMaxLinks) return FailureOf(steps.resolve, ELOOP, target.label);
    if (auto planted = RefusePlanted(files, steps.resolve, target.directory.get(), target.name, target.label))
      return *planted;
    at = {std::move(target.directory), SplitPath(shown).leading};  // where the link lives
    shown = Beside(shown, link);
    target.label = path;
    target.label.append(" (").append(shown).append(")");
    PathSplit linkSplit = SplitPath(link);
    // A link whose directory on the way is missing leads nowhere.
    const WalkFailure dangling = [&](int error) {
      return error == ENOENT ? Refusal(steps.dangling, kDanglingLink, target.label)
                             : FailureOf(steps.resolve, error, target.label);
    };
    if (auto failed = WalkInto(files, steps, at, linkSplit.leading, links, path, dangling)) return *failed;
    target.directory = std::move(at.directory);
    target.name = std::move(linkSplit.name);
  }
}

// The file as it is before the save, open for reading and writing: the open
// asks the system whether this user may write it, the lock is taken on it, the
// record is read through it under the lock, and an in-place save writes
// through it.
struct Existing {
  Descriptor fd;
  struct stat info {};
};

// The file there, or nothing when there is none.
StoreResult<std::optional<Existing>> OpenExisting(FileSystem& files, const Target& target) {
  // O_NONBLOCK: a pipe put there meanwhile must not hang the save.
  const int fd = files.OpenAt(target.directory.get(), target.name, O_RDWR | O_NOFOLLOW | O_NONBLOCK, 0);
  if (fd == -ENOENT) return std::nullopt;  // gone during the run: it is made anew
  if (fd < 0) {
    if (struct stat info{}; files.StatAt(target.directory.get(), target.name, info, AT_SYMLINK_NOFOLLOW) == 0 &&
                            IsOtherThanFileOrDirectory(info))
      return Refusal(kSaveCheck, kNotRegular, target.label);
    return FailureOf(kSaveCheck, -fd, target.label);
  }
  Existing old{Own(files, fd)};
  if (const int result = files.StatAt(fd, "", old.info, AT_EMPTY_PATH); result < 0)
    return FailureOf(kSaveStat, -result, target.label);
  if (!S_ISREG(old.info.st_mode)) return Refusal(kSaveCheck, kNotRegular, target.label);
  return old;
}

// A new copy, while it has a name, has one that only this program makes:
// its own prefix, the file's name, the writer's process number and a random
// part, ".chvox-CHVOX.CFG.4711.Xq3kP0aZ". The file's name is cut short where
// the whole would be longer than a directory entry may be. A name a person
// gave a copy of theirs ("CHVOX.CFG.2024.tmp") is never of this form, so the
// clean-up can tell the program's leftovers by the name alone: the copy
// becomes the file, so no mark may go into its bytes or its attributes.
constexpr std::string_view kCopyPrefix = ".chvox-";
constexpr std::string_view kRandomDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr size_t kRandomLength = 8;

std::string RandomPart(uint64_t bits) {
  std::string part;
  for (size_t i = 0; i < kRandomLength; ++i, bits /= kRandomDigits.size())
    part += kRandomDigits[bits % kRandomDigits.size()];
  return part;
}

std::string TemporaryName(const std::string& name, pid_t writer, std::string_view random) {
  std::string suffix = ".";
  suffix.append(std::to_string(writer)).append(".").append(random);
  const size_t room = kNameMax - kCopyPrefix.size() - suffix.size();
  return std::string(kCopyPrefix) + name.substr(0, std::min(name.size(), room)) + suffix;
}

bool AllOf(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// The writer of a leftover of this file's, or nothing when `entry` is not one.
std::optional<pid_t> LeftoverWriter(const std::string& name, std::string_view entry) {
  if (!entry.starts_with(kCopyPrefix)) return std::nullopt;
  const size_t randomAt = entry.rfind('.');
  if (randomAt == std::string_view::npos) return std::nullopt;
  const std::string_view random = entry.substr(randomAt + 1);
  if (random.size() != kRandomLength || !AllOf(random, kRandomDigits)) return std::nullopt;
  const size_t digitsAt = entry.rfind('.', randomAt - 1);
  if (digitsAt == std::string_view::npos) return std::nullopt;
  const std::string_view digits = entry.substr(digitsAt + 1, randomAt - digitsAt - 1);
  if (!AllOf(digits, "0123456789") || digits.front() == '0') return std::nullopt;
  pid_t writer = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), writer);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (TemporaryName(name, writer, random) != entry) return std::nullopt;
  return writer;
}

// Removes what saves killed before they could rename left behind: names of
// this file's kind whose writer is gone, each a regular file with one link
// and no more than a record in it, as this program makes them. Anything else
// is left alone, and so is a directory that cannot be listed.
void RemoveLeftovers(FileSystem& files, const Target& target) {
  std::vector<std::string> entries;
  if (files.ListDirectory(target.directory.get(), entries) < 0) return;
  const pid_t self = files.ProcessId();
  for (const std::string& entry : entries) {
    const std::optional<pid_t> writer = LeftoverWriter(target.name, entry);
    // This process has made no copy yet, so one in its name is a dead one's.
    if (!writer || (*writer != self && !files.ProcessGone(*writer))) continue;
    struct stat info {};
    if (files.StatAt(target.directory.get(), entry, info, AT_SYMLINK_NOFOLLOW) < 0 || !S_ISREG(info.st_mode) ||
        info.st_nlink != 1 || info.st_size > static_cast<off_t>(kRecordSize))
      continue;
    files.UnlinkAt(target.directory.get(), entry);
  }
}

// Failures that say the disk or the system is in trouble, not that this
// directory or file forbids a replacement: the save stops there.
bool IsResourceError(int error) {
  switch (error) {
    case EIO:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return true;
    default:
      return false;
  }
}

// The new copy: unnamed (O_TMPFILE) until the instant before the rename, so a
// kill leaves nothing; a file system without O_TMPFILE gets a named one.
class Temporary {
 public:
  Temporary(FileSystem& files, const Target& target)
      : files_(files),
        target_(target),
        fd_(Own(files, -1)),
        copyName_(TemporaryName(target.name, files.ProcessId(), RandomPart(files.RandomBits()))) {}
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    if (!name_.empty()) files_.UnlinkAt(target_.directory.get(), name_);
  }

  int Make(mode_t mode) {
    const int directory = target_.directory.get();
    int fd = files_.OpenAt(directory, ".", O_TMPFILE | O_WRONLY, mode);
    if (fd == -EOPNOTSUPP || fd == -EISDIR || fd == -EINVAL) {
      fd = files_.OpenAt(directory, copyName_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
      if (fd >= 0) name_ = copyName_;
    }
    fd_ = Own(files_, fd);
    return fd < 0 ? fd : 0;
  }
  int fd() const { return fd_.get(); }
  int Name() {
    if (!name_.empty()) return 0;
    const int result = files_.LinkAt(fd_.get(), target_.directory.get(), copyName_);
    if (result == 0) name_ = copyName_;
    return result;
  }
  // Gives the copy the file's own name, or `name` beside it, only while that
  // is free (a link never replaces): -EEXIST when another writer made the
  // file meanwhile.
  int Publish() { return Publish(target_.name); }
  int Publish(const std::string& name) { return files_.LinkAt(fd_.get(), target_.directory.get(), name); }
  int Close() { return fd_.Close(); }
  int Rename() {
    const int result = files_.RenameAt(target_.directory.get(), name_, target_.name);
    if (result == 0) name_.clear();
    return result;
  }

 private:
  FileSystem& files_;
  const Target& target_;
  Descriptor fd_;
  std::string copyName_;  // the name it gets, should it need one
  std::string name_;      // empty while unnamed, and once renamed
};

using Attributes = std::map<std::string, std::vector<uint8_t>>;

// A file system without extended attributes has none to keep.
int ReadAttributes(FileSystem& files, int fd, Attributes& attributes) {
  std::vector<std::string> names;
  if (const int result = files.ListAttributes(fd, names); result == -ENOTSUP) {
    return 0;
  } else if (result < 0) {
    return result;
  }
  for (const std::string& name : names) {
    const int result = files.GetAttribute(fd, name, attributes[name]);
    if (result == -ENODATA) attributes.erase(name);  // removed meanwhile
    if (result < 0 && result != -ENODATA) return result;
  }
  return 0;
}

// Exactly the old file's attributes: those the new copy got from elsewhere (a
// directory's default ACL, a security label) removed, the others set where
// they differ. An ACL goes with them, whole.
int CopyAttributes(FileSystem& files, int fd, const Attributes& wanted) {
  Attributes present;
  if (const int result = ReadAttributes(files, fd, present)) return result;
  for (const auto& [name, value] : present) {
    if (wanted.contains(name)) continue;
    if (const int result = files.RemoveAttribute(fd, name)) return result;
  }
  for (const auto& [name, value] : wanted) {
    const auto found = present.find(name);
    if (found != present.end() && found->second == value) continue;
    if (const int result = files.SetAttribute(fd, name, value)) return result;
  }
  return 0;
}

// Gives the new copy the old file's owner, group, attributes and mode, then
// reads them back: only a copy that cannot be told from the old file may
// replace it. False sends the save in place; a failure that says the disk is
// in trouble fails it. The mode comes last: a change of owner clears
// set-user-ID and an ACL sets the group bits.
StoreResult<bool> MakeAlike(FileSystem& files, int fd, const Existing& old, const std::string& label) {
  const auto notAlike = [&](const IoStep& step, int result) -> StoreResult<bool> {
    if (IsResourceError(-result)) return FailureOf(step, -result, label);
    return false;
  };
  if (const int result = files.ChangeOwner(fd, old.info.st_uid, old.info.st_gid); result < 0)
    return notAlike(kSaveOwner, result);
  Attributes wanted;
  if (const int result = ReadAttributes(files, old.fd.get(), wanted)) return notAlike(kSaveAttributes, result);
  if (const int result = CopyAttributes(files, fd, wanted)) return notAlike(kSaveAttributes, result);
  if (const int result = files.ChangeMode(fd, old.info.st_mode & 07777); result < 0) return notAlike(kSaveMode, result);
  struct stat made {};
  if (const int result = files.StatAt(fd, "", made, AT_EMPTY_PATH); result < 0) return notAlike(kSaveStat, result);
  Attributes got;
  if (const int result = ReadAttributes(files, fd, got)) return notAlike(kSaveAttributes, result);
  return made.st_uid == old.info.st_uid && made.st_gid == old.info.st_gid &&
         (made.st_mode & 07777) == (old.info.st_mode & 07777) && got == wanted;
}

// Flushes the rename itself: the record is in place, so only late. A
// directory that cannot be opened for reading, or a file system that cannot
// flush directories (EINVAL), is passed over: the new content is already in
// place.
RecordWritten SyncDirectory(FileSystem& files, const Target& target) {
  const int fd = files.OpenAt(target.directory.get(), ".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return {};
  const int result = files.Sync(fd);
  files.Close(fd);
  if (result < 0 && result != -EINVAL) return FailedLate(kSaveSyncDir, -result, target.label);
  return {};
}

// What a save by a new copy gives: the record in the file, or nothing when
// the copy cannot take the file's place here (the save goes another way).
using CopySaved = StoreResult<std::optional<RecordWritten>>;

// Writes a new copy and renames it over the name. Any failure that says the
// copy cannot be made alike or renamed here (rather than that the disk is in
// trouble) gives nothing, with the copy removed, and the save goes in place.
CopySaved SaveByRename(FileSystem& files, const Target& target, const Existing& old, const RecordBytes& bytes) {
  const auto cannot = [&](const IoStep& step, int result) -> CopySaved {
    if (IsResourceError(-result)) return FailureOf(step, -result, target.label);
    return std::nullopt;
  };
  Temporary copy(files, target);
  // A replacement starts readable by its writer only.
  if (const int result = copy.Make(0600); result < 0) return cannot(kSaveCreate, result);
  // Every failure from here on removes the new copy; the old file is untouched.
  if (const int result = WriteAll(files, copy.fd(), bytes); result < 0)
    return FailureOf(kSaveWrite, -result, target.label);
  // After the write, which would clear set-user-ID for an ordinary user; and
  // before the flush, so that it covers them too.
  const StoreResult<bool> alike = MakeAlike(files, copy.fd(), old, target.label);
  if (const auto* failed = std::get_if<StoreFailure>(&alike)) return *failed;
  if (!std::get<bool>(alike)) return std::nullopt;
  if (const int result = files.Sync(copy.fd()); result < 0) return FailureOf(kSaveSync, -result, target.label);
  // Named, then at once renamed: a kill between the two leaves the name for
  // the next save to clear. The close waits until after, so as not to widen
  // that moment; the copy is already on disk, so it can lose nothing.
  if (const int result = copy.Name(); result < 0) return cannot(kSaveLink, result);
  if (const int result = copy.Rename(); result < 0) return cannot(kSaveRename, result);
  if (const int result = copy.Close(); result < 0) return FailedLate(kSaveClose, -result, target.label);
  return SyncDirectory(files, target);
}

// A file that did not exist: the record in a new copy with what the umask or
// the directory's default ACL gives, flushed, then given the file's name only
// while that is still free. Nothing when another writer made the file
// meanwhile: its file is never replaced unread, and the caller starts again.
CopySaved SaveAsNew(FileSystem& files, const Target& target, const RecordBytes& bytes) {
  Temporary copy(files, target);
  if (const int result = copy.Make(0666); result < 0) return FailureOf(kSaveCreate, -result, target.label);
  if (const int result = WriteAll(files, copy.fd(), bytes); result < 0)
    return FailureOf(kSaveWrite, -result, target.label);
  if (const int result = files.Sync(copy.fd()); result < 0) return FailureOf(kSaveSync, -result, target.label);
  if (const int result = copy.Publish(); result == -EEXIST) {
    return std::nullopt;
  } else if (result < 0) {
    return FailureOf(kSaveLink, -result, target.label);
  }
  if (const int result = copy.Close(); result < 0) return FailedLate(kSaveClose, -result, target.label);
  return SyncDirectory(files, target);
}

// A name this run gave a file, removed again when it goes unless kept: a
// start that cannot finish making the file leaves the directory as it was.
class MadeName {
 public:
  MadeName(FileSystem& files, const Target& target) : files_(files), target_(target) {}
  MadeName(const MadeName&) = delete;
  MadeName& operator=(const MadeName&) = delete;
  ~MadeName() {
    if (!kept_) files_.UnlinkAt(target_.directory.get(), target_.name);
  }
  void Keep() { kept_ = true; }

 private:
  FileSystem& files_;
  const Target& target_;
  bool kept_ = false;
};

// The first run: the file did not open, so it is made anew with the
// first-run defaults, written whole before it gets its name, and named only
// while the name is free, so a reader never finds it part-made and a file
// another writer made at the same instant is never overwritten. Gives the
// new file open for reading and writing, or nothing when the name was taken
// meanwhile.
StoreResult<std::optional<Descriptor>> CreateWithFirstRunDefaults(FileSystem& files, const Target& here) {
  Temporary copy(files, here);
  if (const int result = copy.Make(0666); result < 0) return FailureOf(kLoadCreate, -result, here.label);
  SettingsRecord record;
  ApplyFirstRunDefaults(record);
  if (const int result = WriteAll(files, copy.fd(), EncodeRecord(record)); result < 0)
    return FailureOf(kLoadWrite, -result, here.label);
  if (const int result = copy.Publish(); result == -EEXIST) {
    return std::nullopt;
  } else if (result < 0) {
    return FailureOf(kLoadCreate, -result, here.label);
  }
  MadeName made(files, here);
  if (const int result = copy.Close(); result < 0) return FailureOf(kLoadCloseNew, -result, here.label);
  const int fd = files.OpenAt(here.directory.get(), here.name, O_RDWR | O_NOFOLLOW, 0);
  if (fd < 0) return FailureOf(kLoadReopen, -fd, here.label);
  made.Keep();
  return Own(files, fd);
}

// The record over the old one: a single write of 343 bytes at offset 0 lies
// within the file's first disk sector, so a crash leaves one record or the
// other; then the file is cut to the record and flushed, each of which can
// only fail late. Links, owner, mode and attributes stay what they were,
// being the same file's. A file-size limit below a record would stop the
// write part-way, so it is refused first.
StoreResult<RecordWritten> WriteInPlace(FileSystem& files, const Target& target, Existing& old,
                                        const RecordBytes& bytes) {
  if (files.FileSizeLimit() < kRecordSize) return FailureOf(kSaveOverwrite, EFBIG, target.label);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = files.WriteAt(old.fd.get(), std::span(bytes).subspan(done), static_cast<off_t>(done));
    if (written < 0) return FailureOf(kSaveOverwrite, static_cast<int>(-written), target.label);
    if (written == 0) return FailureOf(kSaveOverwrite, ENOSPC, target.label);
    done += static_cast<size_t>(written);
  }
  if (const int result = files.Truncate(old.fd.get(), kRecordSize); result < 0)
    return FailedLate(kSaveTruncate, -result, target.label);
  if (const int result = files.Sync(old.fd.get()); result < 0) return FailedLate(kSaveSync, -result, target.label);
  if (const int result = old.fd.Close(); result < 0) return FailedLate(kSaveClose, -result, target.label);
  return RecordWritten{};
}

// A file beside the target holding `bytes`, made as a new copy is: written
// and flushed before it has its name, so another host never reads it half
// made, and named only while the name is free. A kill before it is named
// leaves at most a copy the next save clears.
int MakeBeside(FileSystem& files, const Target& target, const std::string& name, std::span<const uint8_t> bytes) {
  Temporary copy(files, target);
  if (const int result = copy.Make(0644); result < 0) return result;
  if (const int result = WriteAll(files, copy.fd(), bytes); result < 0) return result;
  if (const int result = files.Sync(copy.fd()); result < 0) return result;
  return copy.Publish(name);
}

// The writers' lock as held: a file lock goes with the old file's
// descriptor; a lock file is removed when this goes. Broken: the wait for it
// ended in a break, and nothing is held.
struct WritersLock {
  std::optional<LockFile> file;
  bool broken = false;
};

// Why the lock file could not be taken, for the wait.
LockWaitReason Blocked(const Target& target, const std::string& lockName, int lockError, const LockFileTry& taken) {
  if (const auto* held = std::get_if<LockFileHeld>(&taken))
    return {.block = LockBlock::kLockFileHeld,
            .lockFile = Beside(target.where, held->name),
            .holder = held->holder,
            .lockError = 0,
            .fileError = 0};
  return {.block = LockBlock::kNoLock,
          .lockFile = Beside(target.where, lockName),
          .holder = {},
          .lockError = lockError,
          .fileError = std::get<LockFileRefused>(taken).error};
}

// The failure of a writer that gave up waiting: the file lock's is the
// file's; a lock file's names the lock file.
StoreFailure GiveUp(const Target& target, const LockWaitReason& why) {
  switch (why.block) {
    case LockBlock::kHeld:
      return Refusal(kSaveLock, kLockHeld, target.label);
    case LockBlock::kLockFileHeld:
      return Refusal(kSaveLock,
                     "another program holds this lock file" + (why.holder.empty() ? "" : " (" + why.holder + ")") +
                         "; remove it if no program is writing" + std::string(kNothingWritten),
                     why.lockFile);
    case LockBlock::kNoLock:
      break;
  }
  return Refusal(kSaveLock,
                 "the file system has no file locks (" + std::string(std::strerror(why.lockError)) +
                     "), and this lock file cannot be made (" + std::strerror(why.fileError) + ")" +
                     std::string(kNothingWritten),
                 why.lockFile);
}

// Takes the writers' lock on the file, waiting as `wait` allows (`waited`
// counts on across tries): the file lock, or where the file system gives
// none (any failure but EWOULDBLOCK: ENOLCK on an NFS mount without a lock
// manager), the lock file beside the file. No writer ever goes on without
// one: where neither can be taken, it waits as for a held lock.
StoreResult<WritersLock> HoldLock(FileSystem& files, const Target& target, const Existing& old, LockWait& wait,
                                  std::chrono::milliseconds& waited) {
  const std::string lockName = LockFileName(target.name);
  const MakeNamedFile make = [&](const std::string& name, std::span<const uint8_t> bytes) {
    return MakeBeside(files, target, name, bytes);
  };
  for (;;) {
    LockWaitReason why;
    const int locked = files.TryLock(old.fd.get());
    if (locked == 0) return WritersLock{};
    if (locked != -EWOULDBLOCK) {
      LockFileTry taken = TryLockFile(files, target.directory.get(), lockName, make);
      if (auto* file = std::get_if<LockFile>(&taken)) return WritersLock{std::move(*file)};
      why = Blocked(target, lockName, -locked, taken);
    }
    switch (wait.Pause(why, waited)) {
      case LockWait::Next::kGoOn:
        break;
      case LockWait::Next::kGiveUp:
        return GiveUp(target, why);
      case LockWait::Next::kBreak:
        return WritersLock{.file = std::nullopt, .broken = true};
    }
    waited += RetryAfter(why.block);
  }
}

// False when, once the lock is held, the name no longer stands for the file
// (another writer renamed its copy over it, or removed it): the caller
// starts again from the name.
StoreResult<bool> StillNamed(FileSystem& files, const Target& target, const Existing& old) {
  const int same = files.SameFile(old.fd.get(), target.directory.get(), target.name);
  if (same < 0) return FailureOf(kSaveStat, -same, target.label);
  return same == 1;
}

// The record as the file holds it, through the descriptor a change writes
// through: under the lock for a change.
StoreResult<SettingsFile> ReadExisting(FileSystem& files, const Target& target, const Existing& old) {
  SettingsFile now;
  now.exists = true;
  now.size = static_cast<uint64_t>(old.info.st_size);
  const ssize_t got = ReadRecord(files, old.fd.get(), now.bytes);
  if (got < 0) return FailureOf(kSaveRead, static_cast<int>(-got), target.label);
  now.length = static_cast<size_t>(got);
  return now;
}

// The file open for reading and writing, made first with the first-run
// defaults where `create` allows (`created` then set); nothing when it is
// missing and may not be made. A read that may not make the file only reads:
// it opens for reading, and says so when that fails. A file that may be made
// is found first (FindTarget), so `at` names no link then.
StoreResult<std::optional<Descriptor>> OpenSettingsFile(FileSystem& files, const Target& at, bool create,
                                                        bool& created) {
  const IoStep& open = create ? kLoadOpen : kReadOpen;
  const int directory = at.directory.get();
  const std::string& path = at.label;
  for (;;) {
    // A read opens without waiting: a FIFO in the file's place would wait for
    // a writer, and is refused below as soon as it is open.
    const int fd = files.OpenAt(directory, at.name, create ? O_RDWR | O_NOFOLLOW : O_RDONLY | O_NONBLOCK, 0);
    if (fd >= 0) return Own(files, fd);
    struct stat info {};
    const int found = files.StatAt(directory, at.name, info, create ? AT_SYMLINK_NOFOLLOW : 0);
    if (found == 0 && IsOtherThanFileOrDirectory(info)) return Refusal(open, kNotRegular, path);
    if (!create && fd == -ENOENT) return std::nullopt;
    // It exists (a directory, a read-only file): the open's reason is the one
    // to fix. Missing to open but there now: made at that instant, so opened again.
    if (!create || (found == 0 && fd != -ENOENT)) return FailureOf(open, -fd, path);
    if (found == 0) continue;
    StoreResult<std::optional<Descriptor>> made = CreateWithFirstRunDefaults(files, at);
    if (const auto* failed = std::get_if<StoreFailure>(&made); failed || std::get<std::optional<Descriptor>>(made)) {
      created = failed == nullptr;
      return made;
    }
    // The name was taken: by a file that was there all along but could not
    // be opened (the open's reason stands), by another writer's new file,
    // which is read instead, or by a link that leads nowhere, left alone.
    if (fd != -ENOENT) return FailureOf(kLoadOpen, -fd, path);
    if (files.StatAt(directory, at.name, info, 0) == -ENOENT) return Refusal(kLoadCreate, kDanglingLink, path);
  }
}

}  // namespace

StoreResult<SettingsFile> ReadSettingsFile(FileSystem& files, const std::string& path, bool create) {
  // The editor's start may make the file, so it walks the path as a save
  // does; a read only opens the name.
  StoreResult<Target> found =
      create ? FindTarget(files, path, kLoadWalk) : Target{Own(files, kWorkingDirectory), path, path, path};
  if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
  const Target& at = std::get<Target>(found);
  SettingsFile file;
  StoreResult<std::optional<Descriptor>> opened = OpenSettingsFile(files, at, create, file.created);
  if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
  std::optional<Descriptor>& fd = std::get<std::optional<Descriptor>>(opened);
  if (!fd) return file;
  struct stat info {};
  if (file.created) {
    info.st_size = kRecordSize;
  } else if (files.StatAt(fd->get(), "", info, AT_EMPTY_PATH) == 0 && !S_ISREG(info.st_mode)) {
    return Refusal(create ? kLoadOpen : kReadOpen, kNotRegular, at.label);
  }
  file.exists = true;
  file.size = static_cast<uint64_t>(info.st_size);
  const ssize_t got = ReadRecord(files, fd->get(), file.bytes);
  file.length = got < 0 ? 0 : static_cast<size_t>(got);
  if (got < 0) {
    file.bytes = {};
    file.readError = static_cast<int>(-got);
  }
  if (const int result = fd->Close(); result < 0) return FailureOf(kLoadClose, -result, at.label);
  return file;
}

// A change's first steps, with no lock: for a missing file, where the change
// would make its copy (O_TMPFILE or a named file, both needing write and
// search permission on the directory) the directory is asked instead.
StoreResult<SettingsFile> ReadSettingsFileForChange(FileSystem& files, const std::string& path) {
  StoreResult<Target> found = FindTarget(files, path);
  if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
  const Target& target = std::get<Target>(found);
  const StoreResult<std::optional<Existing>> opened = OpenExisting(files, target);
  if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
  if (const auto& old = std::get<std::optional<Existing>>(opened)) return ReadExisting(files, target, *old);
  if (const int result = files.AccessAt(target.directory.get(), ".", W_OK | X_OK); result < 0)
    return FailureOf(kSaveCreate, -result, target.label);
  return SettingsFile{};
}

// Replaced by rename only when the new file cannot be told from the old one:
// a regular file with one link, whose owner, group, mode and extended
// attributes the new copy takes exactly, in a directory where the copy can be
// made and renamed. Otherwise the record is written in place, which keeps all
// of these by keeping the file; where that fails too, the save is fatal with
// the old file as it was. The lock is on the old file (or is the lock file
// beside it), so it is held until the rename or the write in place is on
// disk: a writer that waited for it finds the name standing for the new file
// and starts again.
StoreResult<SettingsUpdate> UpdateSettingsFile(FileSystem& files, const std::string& path, LockWait& wait,
                                               const RecordChange& change) {
  std::chrono::milliseconds waited{0};
  for (;;) {
    StoreResult<Target> found = FindTarget(files, path);
    if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
    const Target& target = std::get<Target>(found);
    StoreResult<std::optional<Existing>> opened = OpenExisting(files, target);
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    std::optional<Existing>& old = std::get<std::optional<Existing>>(opened);
    const StoreResult<WritersLock> locked = old ? HoldLock(files, target, *old, wait, waited) : WritersLock{};
    if (const auto* failed = std::get_if<StoreFailure>(&locked)) return *failed;
    if (std::get<WritersLock>(locked).broken) return SettingsUpdate{.lateFailure = std::nullopt, .broken = true};
    if (old) {
      const StoreResult<bool> named = StillNamed(files, target, *old);
      if (const auto* failed = std::get_if<StoreFailure>(&named)) return *failed;
      if (!std::get<bool>(named)) continue;
    }
    RemoveLeftovers(files, target);
    const StoreResult<SettingsFile> now = old ? ReadExisting(files, target, *old) : SettingsFile{};
    if (const auto* failed = std::get_if<StoreFailure>(&now)) return *failed;
    const std::optional<RecordBytes> bytes = change(std::get<SettingsFile>(now));
    if (!bytes) return SettingsUpdate{};
    CopySaved saved = !old                      ? SaveAsNew(files, target, *bytes)
                      : old->info.st_nlink == 1 ? SaveByRename(files, target, *old, *bytes)
                                                : CopySaved(std::nullopt);
    if (const auto* failed = std::get_if<StoreFailure>(&saved)) return *failed;
    if (const auto& written = std::get<std::optional<RecordWritten>>(saved))
      return SettingsUpdate{written->lateFailure};
    if (!old) continue;  // another writer made the file meanwhile
    const StoreResult<RecordWritten> inPlace = WriteInPlace(files, target, *old, *bytes);
    if (const auto* failed = std::get_if<StoreFailure>(&inPlace)) return *failed;
    return SettingsUpdate{std::get<RecordWritten>(inPlace).lateFailure};
  }
}

}  // namespace chvox
