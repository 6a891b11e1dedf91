#pragma once
// The settings file as the store reads and changes it, free of any platform:
// what a read found, the record that stands for it, and what an update takes
// and gives back (settings/store/settings_file.h does the reading and the
// writing).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "settings/store/settings_record.h"
#include "settings/store/store_failure.h"

namespace chvox {

inline constexpr const char* kSettingsFileName = "CHVOX.CFG";

struct SettingsFile {
  bool exists = false;   // false: missing, and not created
  bool created = false;  // made by this read with the first-run defaults
  RecordBytes bytes{};   // the file's first bytes, zeros past what was read
  size_t length = 0;     // how many of them were read: kRecordSize for a whole record
  uint64_t size = 0;     // how many bytes the file holds
  // Why a read failed, in the system's words: nothing is known of the
  // record. Empty where it read.
  std::string readReason;
  bool Whole() const { return length == kRecordSize; }
};

// The settings a file read holds, as both programs read them: the whole
// record, else (a file cut short) the recovery defaults.
SettingsRecord RecordOrRecoveryDefaults(const SettingsFile& file);

// The record to write, given the file as it reads under the lock (not
// `exists` when there is none); nothing to leave the file as it is.
using RecordChange = std::function<std::optional<RecordBytes>(const SettingsFile& now)>;

// A change that reached the file (or that had nothing to write), or that
// the wait for the lock broke off.
struct SettingsUpdate {
  // A step that failed once the record was in the file (a close, a flush,
  // the cut to the record's size): the change is made and the file holds
  // the new record, but it may not survive a power loss.
  std::optional<StoreFailure> lateFailure;
  // The wait for the lock ended in a break (LockWait::Next::kBreak): nothing
  // was read or written, and no step failed.
  bool broken = false;
  // The backup kept of the file the change replaced, as the operator would
  // spell it; none where none was asked for, the file was missing or
  // nothing was written.
  std::optional<std::string> backup = std::nullopt;
};

}  // namespace chvox
