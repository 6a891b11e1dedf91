/*
 * Measures how long a path's root is, and builds splitting, joining and making absolute on that
 * length. On Windows it comes from WindowsRootLength, on POSIX it is one slash or nothing.
 * SplitPath never cuts inside the root, JoinPath uses it to tell how a name is rooted, and
 * AbsolutePath joins first and then copies what follows the root name by name. The work is on the
 * text alone: the system is not asked whether a path exists.
 */
#include "path/path.h"

#include <algorithm>

namespace chvox {
namespace {

bool IsSeparator(char c, PathForm form) { return c == '/' || (form == PathForm::kWindows && c == '\\'); }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view path) { return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':'; }

// The length of `text` up to and with its `count`-th separator, or all of it.
size_t ThroughSeparators(std::string_view text, int count) {
  // With a count of 2, "server\share\dir" gives 13: 7 through the first separator and 6 more
  // through the second. Text that runs out first gives its whole length.
  size_t at = 0;
  for (int i = 0; i < count && at < text.size(); ++i) {
    while (at < text.size() && !IsSeparator(text[at], PathForm::kWindows)) ++at;
    if (at < text.size()) ++at;
  }
  return at;
}

bool StartsExtended(std::string_view path) {
  return path.size() >= 4 && IsSeparator(path[0], PathForm::kWindows) && IsSeparator(path[1], PathForm::kWindows) &&
         (path[2] == '?' || path[2] == '.') && IsSeparator(path[3], PathForm::kWindows);
}

bool StartsUncWord(std::string_view text) {
  // The separator after the three letters is required, so a longer name that begins with them is
  // not read as a share.
  return text.size() >= 4 && (text[0] == 'U' || text[0] == 'u') && (text[1] == 'N' || text[1] == 'n') &&
         (text[2] == 'C' || text[2] == 'c') && IsSeparator(text[3], PathForm::kWindows);
}

// How long the root a Windows path begins with is, with its separator.
size_t WindowsRootLength(std::string_view path) {
  // Tested before the share, whose two opening separators an extended path has as well.
  if (StartsExtended(path)) {
    const std::string_view rest = path.substr(4);
    // The 8 is the prefix of four and "UNC" with its separator, so "\\?\UNC\server\share\dir" has
    // a root of 8 + 13 = 21.
    if (StartsUncWord(rest)) return 8 + ThroughSeparators(rest.substr(4), 2);
    if (HasDrive(rest)) return 4 + (rest.size() > 2 && IsSeparator(rest[2], PathForm::kWindows) ? 3 : 2);
    return 4 + ThroughSeparators(rest, 1);  // a device: "\\.\PIPE\"
  }
  if (path.size() >= 2 && IsSeparator(path[0], PathForm::kWindows) && IsSeparator(path[1], PathForm::kWindows))
    return 2 + ThroughSeparators(path.substr(2), 2);  // a share
  if (HasDrive(path)) return path.size() > 2 && IsSeparator(path[2], PathForm::kWindows) ? 3 : 2;
  return !path.empty() && IsSeparator(path[0], PathForm::kWindows) ? 1 : 0;
}

size_t RootLength(std::string_view path, PathForm form) {
  if (form == PathForm::kWindows) return WindowsRootLength(path);
  return path.starts_with('/') ? 1 : 0;
}

// Whether the path names the same place from any working directory: on
// Windows a drive with its root, a share or an extended path.
bool IsAbsolute(std::string_view path, PathForm form) {
  const size_t root = RootLength(path, form);
  if (form == PathForm::kPosix) return root > 0;
  // A length of 2 is either "C:", which depends on that drive's working directory, or two bare
  // separators, which count as absolute; the first character tells them apart.
  return root > 2 || (root == 2 && IsSeparator(path[0], form));
}

// A Windows path's drive ("C:") or share ("\\server\share"), without the
// separator after it; empty for a path on neither.
std::string_view DriveOrShare(std::string_view path) {
  const size_t root = WindowsRootLength(path);
  if (root < 2) return {};
  std::string_view drive = path.substr(0, root);
  while (!drive.empty() && IsSeparator(drive.back(), PathForm::kWindows)) drive.remove_suffix(1);
  return drive;
}

// Setting bit 0x20 folds case for ASCII letters only, so both arguments must already be known to
// be drive letters.
bool SameDrive(char a, char b) { return (a | 0x20) == (b | 0x20); }

}  // namespace

std::string PathSplit::Directory() const {
  if (leading.empty()) return ".";
  if (leading.size() <= RootLength(leading, form)) return leading;
  return leading.substr(0, leading.size() - 1);
}

PathSplit SplitPath(std::string_view path, PathForm form) {
  size_t cut = 0;  // 0 when there is no separator
  for (size_t at = path.size(); at > 0; --at) {
    if (IsSeparator(path[at - 1], form)) {
      cut = at;
      break;
    }
  }
  // The root can reach past the last separator: "C:name" has none but is cut at 2, and
  // "\\server\share" stays whole instead of being cut at 9.
  cut = std::max(cut, RootLength(path, form));
  return {std::string(path.substr(0, cut)), std::string(path.substr(cut)), form};
}

std::string JoinPath(std::string_view directory, std::string_view name, PathForm form) {
  if (directory.empty() || IsAbsolute(name, form)) return std::string(name);
  if (form == PathForm::kWindows) {
    const size_t root = WindowsRootLength(name);
    if (root == 1) return std::string(DriveOrShare(directory)).append(name);  // "\x"
    if (root == 2) {                                                          // "D:x"
      if (!HasDrive(directory) || !SameDrive(directory[0], name[0])) return std::string(name);
      // "D:x" in "d:\dir" goes on as "x" and ends as "d:\dir\x".
      name.remove_prefix(2);
      if (name.empty()) return std::string(directory);
    }
  }
  std::string joined(directory);
  // A separator after "C:" would turn the drive's working directory into its root, so "C:" and "x"
  // make "C:x".
  const bool bareDrive = form == PathForm::kWindows && joined.size() == 2 && HasDrive(joined);
  if (!IsSeparator(joined.back(), form) && !bareDrive) joined += form == PathForm::kWindows ? '\\' : '/';
  return joined += name;
}

std::optional<std::string> AbsolutePath(const std::optional<std::string>& start, std::string_view path, PathForm form) {
  const bool absolute = IsAbsolute(path, form);
  if (!absolute && !start) return std::nullopt;
  const std::string joined = absolute ? std::string(path) : JoinPath(*start, path, form);
  if (!IsAbsolute(joined, form)) return std::nullopt;  // "D:x" from a start on another drive
  const size_t root = RootLength(joined, form);
  const char separator = form == PathForm::kWindows ? '\\' : '/';
  std::string made = joined.substr(0, root);
  std::replace(made.begin(), made.end(), '/', separator);
  // "/a//./b/" becomes "/a/b": a repeated separator gives an empty name, skipped like ".", and a
  // trailing one leaves nothing to add.
  for (size_t at = root; at < joined.size();) {
    size_t end = at;
    while (end < joined.size() && !IsSeparator(joined[end], form)) ++end;
    const std::string_view name = std::string_view(joined).substr(at, end - at);
    if (!name.empty() && name != ".") {
      if (!made.empty() && !IsSeparator(made.back(), form)) made += separator;
      made.append(name);
    }
    at = end + 1;
  }
  return made;
}

std::string ExtendedLengthPath(std::string_view full) {
  // Must come first: an extended path may also open with two backslashes and would get a second
  // prefix below.
  if (StartsExtended(full)) return std::string(full);
  if (full.size() > 2 && full[0] == '\\' && full[1] == '\\') return "\\\\?\\UNC\\" + std::string(full.substr(2));
  if (HasDrive(full) && full.size() > 2 && full[2] == '\\') return "\\\\?\\" + std::string(full);
  return std::string(full);
}

}  // namespace chvox
