#pragma once
// chvoxctl's commands over the storage seam and three streams, so that tests
// run them in-process; src/ctl/main.cpp only supplies the real storage and
// streams.
#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/pager_choice.h"
#include "ctl/status.h"
#include "settings/store/backup_name.h"
#include "settings/store/storage.h"

namespace chvox::ctl {

struct Environment {
  // The settings file and the documents: through the store's operations
  // (settings/store/settings_file.h), and a document through ReadText.
  Storage& storage;
  // Sleeps; a change waits with it while another program holds the file's lock.
  std::function<void(std::chrono::milliseconds)> pause;
  std::istream& input;
  std::ostream& output;
  std::ostream& error;
  size_t terminalWidth = 0;  // standard output's columns when it is a terminal; 0 for a pipe or a file
  // The directory chvoxctl started in, as the system gives it (getcwd,
  // GetCurrentDirectoryW): what the files' absolute paths in messages and
  // JSON start from. None where it has no name (deeper than PATH_MAX, or
  // removed).
  std::optional<std::string> workingDirectory = std::nullopt;
  // What the environment says of a pager, and the way to show a text through
  // the one chosen (ctl/pager_choice.h): false when it could not be shown
  // there, and the text is for `output`. None: no pager at all.
  PagerVariables pagerVariables = {};
  std::function<bool(const PagerCommand&, std::string_view)> page = nullptr;
  // The local time, read when a backup is made (--backup) to name it by.
  std::function<LocalTime()> localTime = nullptr;
};

// `arguments` without the program's name.
Status RunCtl(const std::vector<std::string>& arguments, Environment& environment);

// What a main ends with after a run that ended in `status`: its standard
// output flushed, and a run whose output did not all go out failed as a
// file operation, said on `error`.
int ExitStatus(Status status, std::ostream& output, std::ostream& error);

}  // namespace chvox::ctl
