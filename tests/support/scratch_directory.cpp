/*
 * Makes a randomly named directory under the system's temporary one and can make it the current
 * directory. The constructor keeps the old current directory, so that the destructor can return
 * there before deleting the tree.
 */
#include "support/scratch_directory.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace chvox::test {
namespace {

// A name nobody else picks, made only where it is free: mkdtemp's way,
// which mingw lacks.
std::filesystem::path MakeDirectory() {
  std::random_device random;
  std::uniform_int_distribution<int> digit(0, 35);
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = "chvox-test-";
    for (int i = 0; i < 8; ++i) name += kDigits[static_cast<size_t>(digit(random))];
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::error_code error;
    // A name already taken by a directory gives false with no error, so the loop tries another; a
    // real failure throws at once.
    if (std::filesystem::create_directory(path, error)) {
      // Private, as mkdtemp makes it.
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
      return path;
    }
    if (error) throw std::system_error(error, "cannot make " + path.string());
  }
  throw std::runtime_error("no free name for a scratch directory");
}

}  // namespace

ScratchDirectory::ScratchDirectory(Enter enter) : path_(MakeDirectory()) {
  if (enter == Enter::Yes) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Step out first, as some systems refuse to remove the current directory. Errors are dropped
  // because a throw from a destructor would end the program.
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace chvox::test
