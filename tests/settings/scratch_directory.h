#pragma once
// Each store test runs in a fresh directory of its own, made current for the
// test and removed afterwards, with small readers for what it leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "settings/settings_record.h"

namespace chvox::test {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The file's bytes, or nothing when it cannot be read as a file.
std::optional<std::vector<uint8_t>> FileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> AsVector(const RecordBytes& bytes);
// The names in a directory, sorted: a failed save must leave no new copy.
std::vector<std::string> Entries(const std::filesystem::path& directory);

// Runs an operation that may end the program.
template <typename Operation>
std::optional<ProgramExit> Attempt(Operation operation) {
  try {
    operation();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

// A record unlike both default sets, so a test sees which one it got.
SettingsRecord SampleRecord(int variant);

}  // namespace chvox::test
