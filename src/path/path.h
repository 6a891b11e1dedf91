#pragma once
// Paths taken apart and put together by the one rule, each system's spelling
// its part: the last separator parts a path's directory from its last name, a
// root stays with its directory, and a relative name is resolved in a
// directory as the system's shell does. POSIX separates with '/' and has one
// root. Windows takes '\' and '/' alike; its roots are a drive ("C:\", or
// "C:" for that drive's working directory), a separator alone (the working
// drive's root), a share ("\\server\share\") and the extended forms
// ("\\?\C:\", "\\?\UNC\server\share\").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chvox {

enum class PathForm : uint8_t { kPosix, kWindows };

// The form of the system the program runs on.
#ifdef _WIN32
inline constexpr PathForm kHostPathForm = PathForm::kWindows;
#else
inline constexpr PathForm kHostPathForm = PathForm::kPosix;
#endif

struct PathSplit {
  std::string leading;  // up to and with the last separator, or the root; empty when there is neither
  std::string name;     // what follows it
  PathForm form = kHostPathForm;
  // The directory to open for `name`: "." for a bare name, the root itself
  // at a root ("/", "C:\", "C:").
  std::string Directory() const;
};

PathSplit SplitPath(std::string_view path, PathForm form = kHostPathForm);

// `name` in `directory`: an absolute name, or an empty directory, leaves the
// name as it is. On Windows a name rooted on no drive ("\x") goes to the
// directory's drive or share, and one on a drive of its own ("D:x") stays
// as it is unless the directory is on that drive.
std::string JoinPath(std::string_view directory, std::string_view name, PathForm form = kHostPathForm);

// `path` as an absolute name, a relative one taken from `start` (the working
// directory as the system gives it): "." and repeated separators left out,
// ".." and links kept as they are, so that it names the file the system
// would open for `path`. None for a relative path without a start, or one
// the start does not make absolute (Windows' "D:x" from a start on C:).
// Windows' separators come out as backslashes.
std::optional<std::string> AbsolutePath(const std::optional<std::string>& start, std::string_view path,
                                        PathForm form = kHostPathForm);

// Windows: a full path as the system makes it (GetFullPathNameW: a drive or
// a share, backslashes, no "." or "..") in the extended form, which the file
// calls take past MAX_PATH: "\\?\C:\dir", "\\?\UNC\server\share\dir". A path
// of another form (already extended, a device, not full) is left as it is.
std::string ExtendedLengthPath(std::string_view full);

}  // namespace chvox
