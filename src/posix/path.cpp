/*
 * Splits a path at its last slash, and joins a name to a directory, adding a slash only where the
 * directory lacks one.
 */
#include "posix/path.h"

namespace chvox {

std::string PathSplit::Directory() const {
  if (leading.empty()) return ".";
  if (leading.size() == 1) return leading;
  return leading.substr(0, leading.size() - 1);
}

PathSplit SplitPath(std::string_view path) {
  // Without a slash, npos + 1 wraps to 0 and `leading` stays empty.
  const size_t cut = path.rfind('/') + 1;  // 0 when there is no slash
  return {std::string(path.substr(0, cut)), std::string(path.substr(cut))};
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  if (directory.empty() || name.starts_with('/')) return std::string(name);
  std::string joined(directory);
  if (!joined.ends_with('/')) joined += '/';
  return joined += name;
}

}  // namespace chvox
