#pragma once
// The name of the working directory, for what names files from the root.
#include <optional>
#include <string>

namespace chvox {

// As getcwd gives it into a buffer of PATH_MAX: none for a directory deeper
// than that, which has no name to give, or one that was removed.
std::optional<std::string> WorkingDirectoryName();

}  // namespace chvox
