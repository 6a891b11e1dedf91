#pragma once
// The link walk: the place a path leads to, found one name at a time
// relative to directory descriptors, so that a link stays a link, the link
// rule holds for every link on the way, and no path is ever made longer
// than the one given.
#include <string>
#include <string_view>

#include "posix/file_system.h"
#include "posix/seam_descriptor.h"
#include "settings/store/store_failure.h"
#include "settings/store/store_steps.h"

namespace chvox {

// Where the record goes: a name in a directory that is not a symbolic link
// (or does not exist yet).
struct Target {
  SeamDescriptor directory;
  std::string name;
  std::string label;  // the path as given, and where its links lead
  std::string where;  // the name as the operator would spell it, its links followed
};

// The steps a walk along a path fails as: the editor's load names its own.
struct WalkSteps {
  const IoStep& resolve;   // a name on the way that cannot be followed
  const IoStep& dangling;  // a chain of links that ends in a missing file
  const IoStep& check;     // a path that names a directory
};
inline constexpr WalkSteps kSaveWalk{steps::kSaveResolve, steps::kSaveResolve, steps::kSaveCheck};
// At start a link that leads nowhere fails where the new file cannot be made.
inline constexpr WalkSteps kLoadWalk{steps::kLoadResolve, steps::kLoadCreate, steps::kLoadOpen};

inline constexpr std::string_view kDanglingLink = "a symbolic link to a file that does not exist";

// Follows symbolic links one at a time (readlinkat from the directory each
// lives in), the links among the directories on the way too. A chain
// ending in a missing file is refused, as at start: the file it names is
// not invented.
StoreResult<Target> FindTarget(FileSystem& files, const std::string& path, const WalkSteps& steps);

// The name as it is given, in the working directory, with no walk.
Target TargetAsNamed(FileSystem& files, const std::string& path);

// `name` beside the file a path leads to, as the operator would spell it
// from where the path started.
std::string Beside(const std::string& shown, const std::string& name);

}  // namespace chvox
