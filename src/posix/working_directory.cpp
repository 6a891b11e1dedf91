/*
 * Asks getcwd for the name in a fixed buffer and turns its failure into nullopt.
 */
#include "posix/working_directory.h"

#include <unistd.h>

#include <array>
#include <climits>

namespace chvox {

std::optional<std::string> WorkingDirectoryName() {
  std::array<char, PATH_MAX> name{};
  if (getcwd(name.data(), name.size()) == nullptr) return std::nullopt;
  return std::string(name.data());
}

}  // namespace chvox
