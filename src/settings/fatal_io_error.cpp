#include "settings/fatal_io_error.h"

#include <string>

#include "console/program_exit.h"
#include "text/printable.h"

namespace chvox {
namespace {

// "chvoxcfg: CHVOX.CFG: <what could not be done>: <the system's reason>"
std::string FailureLine(std::string_view lead, const StoreFailure& failure) {
  std::string line = "chvoxcfg: ";
  line += lead;
  line += Printable(failure.file);
  line += ": ";
  line += failure.step.what;
  line += ": ";
  line += failure.reason;
  return line;
}

}  // namespace

void FatalIoError(const StoreFailure& failure) {
  // Three digits with leading zeros: error 5 reads "005".
  const std::string digits = std::to_string(failure.code);
  std::string out = "Runtime error ";
  out.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
  out += digits;
  out += " at ";
  out += failure.step.name;
  out += ".\n";
  EndProgram(failure.code, std::move(out), FailureLine("", failure) + '\n');
}

std::string LateFailureWarning(const StoreFailure& failure) {
  return FailureLine("warning: ", failure) + "; the settings are saved, but may not survive a power loss\n";
}

}  // namespace chvox
