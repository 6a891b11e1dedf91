#pragma once
// The editor's one way a failed file operation ends the program: "Runtime
// error NNN at <step>." on standard output, the DOS error number as the exit
// status, and one line on standard error with the file and the system's
// reason.
#include <string>

#include "settings/store/store_failure.h"

namespace chvox {

[[noreturn]] void FatalIoError(const StoreFailure& failure);

// A save's step that failed once the new record was in the file: the
// settings are saved, so the program says goodbye and exits 0 as ever; this
// line, for standard error after the farewell, names the step and says the
// save may not survive a power loss.
std::string LateFailureWarning(const StoreFailure& failure);

// The result of a store operation, or the end of the program at its failure.
template <class Result>
Result OrFatalIoError(StoreResult<Result> result) {
  if (const auto* failure = std::get_if<StoreFailure>(&result)) FatalIoError(*failure);
  return std::get<Result>(std::move(result));
}

}  // namespace chvox
