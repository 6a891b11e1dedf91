#include "settings/fatal_io_error.h"

#include <string>

#include "console/program_exit.h"
#include "text/printable.h"

namespace chvox {

void FatalIoError(const StoreFailure& failure) {
  // Three digits with leading zeros: error 5 reads "005".
  const std::string digits = std::to_string(failure.code);
  std::string out = "Runtime error ";
  out.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
  out += digits;
  out += " at ";
  out += failure.step.name;
  out += ".\n";
  std::string err = "chvoxcfg: ";
  err += Printable(failure.file);
  err += ": ";
  err += failure.step.what;
  err += ": ";
  err += failure.reason;
  err += '\n';
  EndProgram(failure.code, std::move(out), std::move(err));
}

}  // namespace chvox
