#pragma once
// The one way a failed file operation ends the program: "Runtime error NNN at
// <step>." on standard output, the DOS error number as the exit status, and
// one line on standard error with the file and the system's reason.
#include <string_view>

namespace chvox {

// Whether a step reads or changes the disk decides the number for an error
// the DOS numbering has no name for: 100 (disk read error) or 101 (disk write
// error, also disk full). Opening an existing file and finding it (realpath,
// stat) count as reading; creating a file (open with O_CREAT, mkstemp), a
// write, flush, close, rename, mode or owner change count as writing, so a
// disk out of space or inodes during a create reads as 101.
enum class IoDirection { kRead, kWrite };

struct IoStep {
  std::string_view name;  // a short fixed name, "LoadSettings.create"
  IoDirection direction;
  std::string_view what;  // for the operator, "cannot create"
};

// errno to the DOS number: ENOENT 2 (file not found); ENOTDIR, ENAMETOOLONG,
// ELOOP 3 (path not found); EMFILE, ENFILE 4 (too many open files); EACCES,
// EPERM, EISDIR, EROFS, EEXIST, ETXTBSY 5 (access denied); any other 100 or
// 101 by the step's direction (EIO, ENOSPC, EDQUOT, EFBIG on a write: 101).
int DosErrorCode(int error, IoDirection direction);

// error is a positive errno value.
[[noreturn]] void FatalIoError(const IoStep& step, int error, std::string_view file);
// For a failure with no errno of its own (a file that is not a regular file).
[[noreturn]] void FatalIoError(const IoStep& step, int code, std::string_view reason, std::string_view file);

}  // namespace chvox
