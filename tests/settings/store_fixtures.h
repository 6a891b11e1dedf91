#pragma once
// Small readers and writers for what the store tests leave behind, and a
// sample record. Each test runs in a ScratchDirectory it enters.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "settings/store/settings_record.h"
#include "settings/store/storage.h"
#include "support/scratch_directory.h"

namespace chvox::test {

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

// A record whose every setting differs from `record`'s.
SettingsRecord UnlikeInEverySetting(const SettingsRecord& record);

}  // namespace chvox::test

namespace chvox {

// The editor's save of a session that changed every setting: `record` whole,
// over whatever the file holds, through the same steps and lock. Gives the
// warning of a step that failed once the record was in the file.
std::optional<std::string> SaveSettings(Storage& storage, const SettingsRecord& record);

}  // namespace chvox
