#include "settings/fatal_io_error.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "program_exit.h"
#include "settings/printable.h"

namespace chvox {

int DosErrorCode(int error, IoDirection direction) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ETXTBSY:
      return 5;
    default:
      return direction == IoDirection::kRead ? 100 : 101;
  }
}

void FatalIoError(const IoStep& step, int error, std::string_view file) {
  FatalIoError(step, DosErrorCode(error, step.direction), std::strerror(error), file);
}

void FatalIoError(const IoStep& step, int code, std::string_view reason, std::string_view file) {
  // Three digits with leading zeros: error 5 reads "005".
  const std::string digits = std::to_string(code);
  std::string out = "Runtime error ";
  out.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
  out += digits;
  out += " at ";
  out += step.name;
  out += ".\n";
  std::string err = "chvoxcfg: ";
  err += Printable(file);
  err += ": ";
  err += step.what;
  err += ": ";
  err += reason;
  err += '\n';
  EndProgram(code, std::move(out), std::move(err));
}

}  // namespace chvox
