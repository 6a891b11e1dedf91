#pragma once
// A failed step of the settings store, as a value: which step, the DOS error
// number, the system's reason and the file. The store only reports it; each
// program words it (the editor as "Runtime error NNN at <step>.", chvoxctl
// as a line of its own).
#include <string>
#include <string_view>
#include <variant>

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

struct StoreFailure {
  IoStep step;
  int code = 0;        // the DOS error number
  std::string reason;  // the system's words for the errno, or the store's own
  std::string file;    // as given, not yet made printable
};

// What a store operation gives: its result, or the step that failed.
template <class Result>
using StoreResult = std::variant<Result, StoreFailure>;

// errno to the DOS number: ENOENT 2 (file not found); ENOTDIR, ENAMETOOLONG,
// ELOOP 3 (path not found); EMFILE, ENFILE 4 (too many open files); EACCES,
// EPERM, EISDIR, EROFS, EEXIST, ETXTBSY 5 (access denied); any other 100 or
// 101 by the step's direction (EIO, ENOSPC, EDQUOT, EFBIG on a write: 101).
int DosErrorCode(int error, IoDirection direction);

// A failure with a positive errno value: its DOS number and the system's reason.
StoreFailure FailureOf(const IoStep& step, int error, std::string_view file);
// A step the store refuses on its own account, with no errno of the
// system's (a file that is not a regular file, a link it will not follow):
// access denied, in the store's words.
StoreFailure Refusal(const IoStep& step, std::string_view reason, std::string_view file);

}  // namespace chvox
