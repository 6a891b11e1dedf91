#pragma once
// chvoxctl's exit statuses; the manual page lists them.

namespace chvox::ctl {

enum class Status : int {
  kOk = 0,
  kFindings = 1,      // check found damage
  kUsage = 2,         // unknown command, option or setting; wrong arguments
  kInvalidValue = 3,  // a value or a document that cannot be stored; nothing written
  kMissingFile = 4,   // the settings file does not exist (get, list, dump, check)
  kFileError = 5,     // a file operation failed; the reason is on standard error
};

}  // namespace chvox::ctl
