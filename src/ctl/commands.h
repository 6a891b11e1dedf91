#pragma once
// chvoxctl's commands over the file seam and three streams, so that tests run
// them in-process; src/ctl/main.cpp only supplies the real files and streams.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "posix/file_system.h"

namespace chvox::ctl {

// Exit statuses; the manual page lists them.
enum class Status : int {
  kOk = 0,
  kFindings = 1,      // check found damage
  kUsage = 2,         // unknown command, option or setting; wrong arguments
  kInvalidValue = 3,  // a value or a document that cannot be stored; nothing written
  kMissingFile = 4,   // the settings file does not exist (get, list, dump, check)
  kFileError = 5,     // a file operation failed; the reason is on standard error
};

struct Environment {
  FileSystem& files;
  // Sleeps; a change waits with it while another program holds the file's lock.
  std::function<void(std::chrono::milliseconds)> pause;
  std::istream& input;
  std::ostream& output;
  std::ostream& error;
  size_t terminalWidth = 0;  // standard output's columns when it is a terminal; 0 for a pipe or a file
};

// `arguments` without the program's name.
Status RunCtl(const std::vector<std::string>& arguments, Environment& environment);

}  // namespace chvox::ctl
