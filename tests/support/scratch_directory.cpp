#include "support/scratch_directory.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace chvox::test {

ScratchDirectory::ScratchDirectory(Enter enter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "chvox-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (enter == Enter::Yes) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace chvox::test
