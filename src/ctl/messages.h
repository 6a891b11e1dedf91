#pragma once
// chvoxctl's messages on standard error, each "chvoxctl: " and a line, and
// the status the run ends with.
#include <string>
#include <utility>
#include <variant>

#include "ctl/commands.h"
#include "ctl/invocation.h"
#include "ctl/result.h"
#include "settings/store/store_failure.h"

namespace chvox::ctl {

// The whole message made printable, whatever its parts were: a value or a
// name from outside, or a reason that quotes a character of one, never
// reaches the terminal raw (Printable leaves what it already made alone).
Status Fail(Environment& env, Status status, const std::string& message);
Status Usage(Environment& env, const std::string& message);
// The directory `path` is looked for in, for the messages about a missing or
// unreadable file: from the root where the working directory has a name
// ("/srv/board"), else as given ("board", "the working directory").
std::string DirectoryOf(const Environment& env, const std::string& path);
// Whether `path` names its directory itself, from a root ("/srv/board/x",
// "C:\board\x", "\\server\share\x"), so that a message needs no other.
bool IsAbsolute(const std::string& path);
// " (in DIR)" for such a message about a relative `path`; "" for an
// absolute one.
std::string InDirectory(const Environment& env, const std::string& path);
// A failed step of the store on the settings file, in chvoxctl's words: the
// file, what could not be done and the system's reason; and where the step
// was one that finds or reads the file, the directory it was looked for in.
Status FileError(const Context& c, const StoreFailure& failure);
// A step that failed once the new record was in the file: the change is
// made, so the command reports it as made, with these words.
std::string LateFailureWords(const StoreFailure& failure);

// What a step of the store gave, or its failure reported as FileError does.
template <class T>
Result<T> OrFileError(const Context& c, StoreResult<T> result) {
  if (const auto* failure = std::get_if<StoreFailure>(&result)) return FileError(c, *failure);
  return std::get<T>(std::move(result));
}

}  // namespace chvox::ctl
