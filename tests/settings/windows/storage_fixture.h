#pragma once
// What the Windows storage's tests share: a scratch directory with the
// settings file in it, its bytes and its file index read back, and the
// store's operations run over a storage.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/store/settings_file.h"
#include "settings/store/settings_record.h"
#include "support/scratch_directory.h"
#include "win32/system_files.h"

namespace chvox::test {

// A wait for the writers' lock that gives up at its first pause.
class GiveUpAtOnce final : public LockWait {
 public:
  Next Pause(const LockWaitReason& why, std::chrono::milliseconds) override {
    ++pauses;
    reason = why;
    return Next::kGiveUp;
  }
  int pauses = 0;
  LockWaitReason reason;
};

// A record of one byte value throughout, so a test sees whose it is.
RecordBytes Filled(uint8_t value);
RecordBytes FirstRunBytes();

class WindowsStorageTest : public testing::Test {
 protected:
  std::string In(const std::string& name) const { return (directory_ / name).string(); }
  std::string File() const { return In(kSettingsFileName); }

  // The file's bytes, or nothing when it cannot be read.
  std::optional<std::vector<uint8_t>> Bytes(const std::string& path) const;
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) const;
  void Write(const std::string& path, const RecordBytes& bytes) const { Write(path, AsVector(bytes)); }
  static std::vector<uint8_t> AsVector(const RecordBytes& bytes) { return {bytes.begin(), bytes.end()}; }
  // The names in the directory, sorted: a failed save leaves no new copy.
  std::vector<std::string> Entries() const;
  // Which file the name leads to (volume and index), and its links.
  win32::FileInformation Information(const std::string& path);
  // An open handle on `path` shared as `share`, as another program holds it.
  win32::OwnedHandle Hold(const std::string& path, uint32_t share);

  // The change writing `bytes` through `storage`, giving up on a held lock.
  static StoreResult<SettingsUpdate> Change(Storage& storage, const std::string& path, const RecordBytes& bytes,
                                            const BackupClock& backup = nullptr);

  win32::SystemFiles system_;
  ScratchDirectory directory_;
};

// The failure's step, or "none".
std::string StepOf(const StoreResult<SettingsUpdate>& result);
std::optional<StoreFailure> FailureIn(const StoreResult<SettingsUpdate>& result);

}  // namespace chvox::test
