#pragma once
// chvoxctl's messages on standard error, each "chvoxctl: " and a line, and
// the status the run ends with.
#include <string>
#include <utility>
#include <variant>

#include "ctl/commands.h"
#include "ctl/result.h"
#include "settings/store/store_failure.h"

namespace chvox::ctl {

// The whole message made printable, whatever its parts were: a value or a
// name from outside, or a reason that quotes a character of one, never
// reaches the terminal raw (Printable leaves what it already made alone).
Status Fail(Environment& env, Status status, const std::string& message);
Status Usage(Environment& env, const std::string& message);
// A failed step of the store, in chvoxctl's words: the file, what could not
// be done, and the system's reason.
Status FileError(Environment& env, const StoreFailure& failure);
// A step that failed once the new record was in the file: the change is
// made, so the command reports it as made, with these words.
std::string LateFailureWords(const StoreFailure& failure);

// What a step of the store gave, or its failure reported as FileError does.
template <class T>
Result<T> OrFileError(Environment& env, StoreResult<T> result) {
  if (const auto* failure = std::get_if<StoreFailure>(&result)) return FileError(env, *failure);
  return std::get<T>(std::move(result));
}

}  // namespace chvox::ctl
