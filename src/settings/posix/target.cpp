#include "settings/posix/target.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "path/path.h"

namespace chvox {

namespace {

constexpr std::string_view kPlantedLink =
    "a symbolic link in a sticky directory that anyone may write, owned by neither this user nor the directory's "
    "owner";
// As many symbolic links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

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

// Where a walk along a path has got to: a directory, held open, and the
// path that leads there as the operator would spell it ("" for where the
// walk began).
struct Place {
  SeamDescriptor directory;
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
    at = {OwnThrough(files, root), "/"};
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
      at = {OwnThrough(files, next), JoinPath(at.shown, name)};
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

}  // namespace

std::string Beside(const std::string& shown, const std::string& name) {
  return JoinPath(SplitPath(shown).leading, name);
}

Target TargetAsNamed(FileSystem& files, const std::string& path) {
  return {OwnThrough(files, kWorkingDirectory), path, path, path};
}

StoreResult<Target> FindTarget(FileSystem& files, const std::string& path, const WalkSteps& steps) {
  PathSplit split = SplitPath(path);
  Place at{OwnThrough(files, -1), ""};
  if (!path.starts_with('/')) {  // an absolute path's walk starts at the root
    const int fd = files.OpenAt(kWorkingDirectory, ".", O_PATH | O_DIRECTORY, 0);
    if (fd < 0) return FailureOf(steps.resolve, -fd, path);
    at.directory = OwnThrough(files, fd);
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

}  // namespace chvox
