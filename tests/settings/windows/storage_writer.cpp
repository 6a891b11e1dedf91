// A writer of the settings file in a process of its own, for the test of two
// writers taking turns: PATH ROUNDS, each round one change through the
// Windows storage that adds one to the count in the record's first two
// bytes. Exits 0 once every round is in, 1 at the first that is not.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "settings/store/settings_file.h"
#include "settings/windows/windows_storage.h"
#include "win32/system_files.h"

namespace {

// Waits for the other writer as long as a fault alone would make it wait.
class PatientWait final : public chvox::LockWait {
 public:
  Next Pause(const chvox::LockWaitReason&, std::chrono::milliseconds waited) override {
    if (waited > std::chrono::minutes(2)) return Next::kGiveUp;
    std::this_thread::sleep_for(chvox::kLockRetry);
    return Next::kGoOn;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string path = argv[1];
  const int rounds = std::atoi(argv[2]);
  chvox::win32::SystemFiles files;
  chvox::WindowsStorage storage(files);
  for (int round = 0; round < rounds; ++round) {
    PatientWait wait;
    const auto changed = chvox::UpdateSettingsFile(storage, path, wait, [](const chvox::SettingsFile& now) {
      chvox::RecordBytes bytes = now.bytes;
      const int count = bytes[0] | (bytes[1] << 8);
      bytes[0] = static_cast<uint8_t>((count + 1) & 0xFF);
      bytes[1] = static_cast<uint8_t>((count + 1) >> 8);
      return std::optional(bytes);
    });
    const auto* update = std::get_if<chvox::SettingsUpdate>(&changed);
    if (update == nullptr || update->lateFailure || update->broken) {
      std::fprintf(stderr, "round %d failed\n", round);
      return 1;
    }
  }
  return 0;
}
