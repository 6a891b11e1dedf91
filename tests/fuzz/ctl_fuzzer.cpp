// chvoxctl's commands over an in-memory directory. Byte 0 chooses:
//   even   check: the rest is CHVOX.CFG as found, any length;
//   odd    load: the rest is the document; bit 1 starts from the recovery set
//          instead of the first-run defaults, bit 2 from no file at all.
// check never changes a file, and its JSON agrees with its status; a file it
// finds sound comes back byte for byte through dump and load. load either
// writes a sound, whole record (and nothing else) or leaves every file as it
// was; what it wrote dumps and loads back to itself.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "fuzz_check.h"
#include "memory_file_system.h"
#include "settings/posix/posix_storage.h"
#include "settings/store/settings_file.h"
#include "settings/store/settings_record.h"

namespace {

using namespace chvox;
using Status = ctl::Status;

struct Result {
  Status status;
  std::string out;
};

Result Run(fuzz::MemoryFileSystem& files, std::vector<std::string> arguments, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  // Nothing else writes the in-memory directory, so no change ever waits.
  PosixStorage storage(files);
  ctl::Environment environment{storage, [](std::chrono::milliseconds) {}, in, out, err};
  const Status status = ctl::RunCtl(arguments, environment);
  FUZZ_REQUIRE(files.OpenDescriptors() == 0);
  return {status, out.str()};
}

std::vector<uint8_t> Record(void (*apply)(SettingsRecord&)) {
  SettingsRecord record;
  apply(record);
  const RecordBytes bytes = EncodeRecord(record);
  return {bytes.begin(), bytes.end()};
}

// A file check finds sound is only CHVOX.CFG, whole, and its dump loads back
// to the same bytes, over itself and over a file that held something else.
void RequireSoundRoundTrip(fuzz::MemoryFileSystem& files) {
  const auto before = files.Files();
  FUZZ_REQUIRE(before.size() == 1 && before.at(kSettingsFileName).size() == kRecordSize);
  const Result dump = Run(files, {"dump"});
  FUZZ_REQUIRE(dump.status == Status::kOk);
  FUZZ_REQUIRE(Run(files, {"load"}, dump.out).status == Status::kOk);
  FUZZ_REQUIRE(files.Files() == before);

  fuzz::MemoryFileSystem other;
  other.Put(kSettingsFileName, Record(ApplyRecoveryDefaults));
  FUZZ_REQUIRE(Run(other, {"reset"}).status == Status::kOk);
  FUZZ_REQUIRE(Run(other, {"load", "-"}, dump.out).status == Status::kOk);
  FUZZ_REQUIRE(other.Files() == before);
}

void CheckAnyBytes(const uint8_t* data, size_t size) {
  fuzz::MemoryFileSystem files;
  files.Put(kSettingsFileName, {data, data + size});
  const auto before = files.Files();
  const Result check = Run(files, {"check"});
  FUZZ_REQUIRE(check.status == Status::kOk || check.status == Status::kFindings);
  FUZZ_REQUIRE((check.status == Status::kOk) == check.out.empty());
  const Result json = Run(files, {"check", "--json"});
  FUZZ_REQUIRE(json.status == check.status);
  const auto parsed = nlohmann::json::parse(json.out);
  FUZZ_REQUIRE(parsed["sound"] == (check.status == Status::kOk));
  FUZZ_REQUIRE(parsed["findings"].size() == static_cast<size_t>(std::count(check.out.begin(), check.out.end(), '\n')));
  // The reading commands on any content.
  FUZZ_REQUIRE(Run(files, {"list", "--json"}).status == Status::kOk);
  FUZZ_REQUIRE(Run(files, {"get", "separator", "fgText", "disableStopKey"}).status == Status::kOk);
  FUZZ_REQUIRE(Run(files, {"dump"}).status == Status::kOk);
  FUZZ_REQUIRE(files.Files() == before);
  if (check.status == Status::kOk) RequireSoundRoundTrip(files);
}

void LoadAnyDocument(uint8_t mode, const uint8_t* data, size_t size) {
  fuzz::MemoryFileSystem files;
  if ((mode & 4) == 0)
    files.Put(kSettingsFileName, Record((mode & 2) != 0 ? ApplyRecoveryDefaults : ApplyFirstRunDefaults));
  const auto before = files.Files();
  const Result load = Run(files, {"load", "-"}, std::string(data, data + size));
  FUZZ_REQUIRE(load.status == Status::kOk || load.status == Status::kInvalidValue);
  if (load.status != Status::kOk) {
    FUZZ_REQUIRE(files.Files() == before);
    return;
  }
  FUZZ_REQUIRE(Run(files, {"check"}).status == Status::kOk);
  RequireSoundRoundTrip(files);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  if ((mode & 1) == 0) {
    CheckAnyBytes(data + 1, size - 1);
  } else {
    LoadAnyDocument(mode, data + 1, size - 1);
  }
  return 0;
}
