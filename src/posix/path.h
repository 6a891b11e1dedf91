#pragma once
// Paths taken apart and put together by the one rule: the last slash parts a
// path's directory from its last name, and a relative name is resolved in a
// directory as the shell does.
#include <string>
#include <string_view>

namespace chvox {

struct PathSplit {
  std::string leading;  // up to and with the last slash; empty when there is none
  std::string name;     // what follows it
  // The directory to open for `name`: "." for a bare name, "/" at the root.
  std::string Directory() const;
};

PathSplit SplitPath(std::string_view path);

// `name` in `directory`: an absolute name, or an empty directory, leaves the
// name as it is.
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace chvox
