/*
 * Gives the Windows storage tests two views of a settings file: raw bytes and directory names
 * through the standard library, identity and sharing through Win32 handles. A test typically seeds
 * the file, runs a change through a storage that may inject a fault, then compares bytes, names
 * and file identity. The result helpers reduce a change's outcome to one optional failure, so
 * early and late failures are checked alike.
 */
#include "settings/windows/storage_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace chvox::test {

RecordBytes Filled(uint8_t value) {
  RecordBytes bytes;
  bytes.fill(value);
  return bytes;
}

RecordBytes FirstRunBytes() {
  SettingsRecord record;
  ApplyFirstRunDefaults(record);
  return EncodeRecord(record);
}

std::optional<std::vector<uint8_t>> WindowsStorageTest::Bytes(const std::string& path) const {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty vector, distinct from the nullopt of one that cannot be opened.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WindowsStorageTest::Write(const std::string& path, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> WindowsStorageTest::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory_.path()))
    names.push_back(entry.path().filename().string());
  // Directory iteration order is unspecified, so whole-list comparisons need this sort.
  std::sort(names.begin(), names.end());
  return names;
}

win32::FileInformation WindowsStorageTest::Information(const std::string& path) {
  win32::FileInformation information;
  // Sharing everything lets this open succeed beside a holder that itself shares reading.
  win32::OwnedHandle handle = Hold(path, win32::kShareAll);
  EXPECT_EQ(system_.Information(handle.get(), information), win32::kNoError) << path;
  return information;
}

win32::OwnedHandle WindowsStorageTest::Hold(const std::string& path, uint32_t share) {
  win32::Handle handle = win32::kInvalidHandle;
  EXPECT_EQ(system_.Open(path, win32::kGenericRead, share, win32::Disposition::kOpenExisting, 0, handle),
            win32::kNoError)
      << path;
  return {system_, handle};
}

StoreResult<SettingsUpdate> WindowsStorageTest::Change(Storage& storage, const std::string& path,
                                                       const RecordBytes& bytes, const BackupClock& backup) {
  GiveUpAtOnce wait;
  // The callback ignores the current contents, so a rerun after a lost race offers the same
  // record.
  return UpdateSettingsFile(
      storage, path, wait, [&](const SettingsFile&) { return std::optional<RecordBytes>(bytes); }, backup);
}

std::optional<StoreFailure> FailureIn(const StoreResult<SettingsUpdate>& result) {
  if (const auto* failed = std::get_if<StoreFailure>(&result)) return *failed;
  // A late failure comes with the record already in: a failed in-place flush reports its step here
  // although the new bytes are written.
  return std::get<SettingsUpdate>(result).lateFailure;
}

std::string StepOf(const StoreResult<SettingsUpdate>& result) {
  const std::optional<StoreFailure> failed = FailureIn(result);
  return failed ? std::string(failed->step.name) : "none";
}

}  // namespace chvox::test
