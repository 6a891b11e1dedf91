#pragma once
// What `check` finds wrong in a settings file: anything the compiler or the
// editor would read otherwise than a tool that wrote it meant.
#include <string>
#include <string_view>
#include <vector>

#include "settings/store/file_record.h"
#include "settings/store/settings_table.h"

namespace chvox::ctl {

enum class FindingKind { kSize, kLength, kYesNo, kColorRange, kControlBytes, kBytesAfterText };

struct Finding {
  FindingKind kind;
  const Setting* setting;  // null for the file's size
  size_t offset;           // of the first byte concerned
  std::string message;
};

// The short name `check --json` gives a finding kind: "size", "length", ...
std::string_view FindingCode(FindingKind kind);

// An empty list for a sound file. A short file gets only its size finding:
// the editor does not read its fields at all.
std::vector<Finding> CheckFile(const SettingsFile& file);

}  // namespace chvox::ctl
