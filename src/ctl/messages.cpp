/*
 * Words the program's errors and writes them to the error stream. Usage and file errors both end
 * in Fail, which adds the prefix and hands the status back, so a caller can report and return in
 * one statement.
 */
#include "ctl/messages.h"

#include <ostream>

#include "path/path.h"
#include "text/printable.h"

namespace chvox::ctl {

Status Fail(Environment& env, Status status, const std::string& message) {
  env.error << "chvoxctl: " << Printable(message) << '\n';
  return status;
}

Status Usage(Environment& env, const std::string& message) { return Fail(env, Status::kUsage, message); }

std::string DirectoryOf(const Environment& env, const std::string& path) {
  if (const auto absolute = AbsolutePath(env.workingDirectory, path)) return SplitPath(*absolute).Directory();
  // With no absolute form to be had, "board/x" gives "board" and a bare "x" gives "the working
  // directory".
  const PathSplit split = SplitPath(path);
  return split.leading.empty() ? "the working directory" : split.Directory();
}

// The path rule makes such a path absolute from no start at all.
bool IsAbsolute(const std::string& path) { return AbsolutePath(std::nullopt, path).has_value(); }

std::string InDirectory(const Environment& env, const std::string& path) {
  return IsAbsolute(path) ? "" : " (in " + DirectoryOf(env, path) + ")";
}

Status FileError(const Context& c, const StoreFailure& failure) {
  // Only a failed read step names the directory; for another step the suffix stays empty.
  const std::string where = failure.step.direction == IoDirection::kRead ? InDirectory(c.env, c.call.path) : "";
  return Fail(c.env, Status::kFileError,
              Printable(failure.file) + ": " + std::string(failure.step.what) + ": " + failure.reason + where);
}

// Returns the words without writing them or choosing a status, unlike FileError.
std::string LateFailureWords(const StoreFailure& failure) {
  return std::string(failure.step.what) + ": " + failure.reason +
         "; the change is made, but may not survive a power loss";
}

}  // namespace chvox::ctl
