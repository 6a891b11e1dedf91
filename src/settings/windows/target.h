#pragma once
// Where the settings file goes on Windows: the full path the system makes of
// the one given, and the directory the new copies are made in beside it.
#include <string>
#include <string_view>

#include "settings/store/store_failure.h"
#include "settings/store/store_steps.h"
#include "win32/files.h"

namespace chvox {

struct WindowsTarget {
  std::string full;       // the file's full path, as the calls take it
  std::string directory;  // its directory's full path, with its separator
  std::string name;       // the file's name in it
  std::string label;      // the path as given, for failures
  std::string where;      // the path as the operator spelled it: backups are named beside it
};

// The steps a search for the place fails as: the editor's load names its own.
struct FindSteps {
  const IoStep& resolve;   // the path cannot be made full, or its directory is missing
  const IoStep& dangling;  // a link that leads to nothing
  const IoStep& check;     // the path names a directory
};
inline constexpr FindSteps kSaveFind{steps::kSaveResolve, steps::kSaveResolve, steps::kSaveCheck};
inline constexpr FindSteps kLoadFind{steps::kLoadResolve, steps::kLoadCreate, steps::kLoadOpen};

inline constexpr std::string_view kDanglingLink = "a symbolic link to a file that does not exist";
inline constexpr std::string_view kADirectory = "a directory";

// The place `path` names. Windows has no rule for links like POSIX's sticky
// directories: a symbolic link or junction among the directories is
// followed as the system follows it, and nothing is refused on a guess of
// where a link leads. Only a link at the file's own name that leads to no
// file is refused, as POSIX refuses one: the file it names is not invented.
// A link at the name stays a link: the save writes through it in place.
StoreResult<WindowsTarget> FindTarget(win32::Files& files, const std::string& path, const FindSteps& steps);

// Whether a file, not a directory, stands where a directory of the full
// path `full` should be: Win32 gives "path not found" both for that and for
// a directory that is missing, which POSIX tells apart (ENOTDIR, ENOENT) and
// the programs report apart, a failure and a missing file.
bool FileOnTheWay(win32::Files& files, const std::string& full);

// `path` as it is named, made full, with no checks: a reading command's.
WindowsTarget TargetAsNamed(win32::Files& files, const std::string& path);

// `name` in the target's directory, as the calls take it.
std::string InDirectory(const WindowsTarget& target, const std::string& name);
// `name` beside the file, as the operator would spell it from where the
// path started.
std::string Beside(const WindowsTarget& target, const std::string& name);

}  // namespace chvox
