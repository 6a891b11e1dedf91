#pragma once
// A fresh directory under the system's temporary directory, removed with its
// content; optionally the current directory while it lives.
#include <filesystem>
#include <string_view>

namespace chvox::test {

class ScratchDirectory {
 public:
  enum class Enter { No, Yes };
  explicit ScratchDirectory(Enter enter = Enter::No);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // empty unless entered
};

}  // namespace chvox::test
