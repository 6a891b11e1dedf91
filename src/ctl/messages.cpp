#include "ctl/messages.h"

#include <ostream>

#include "text/printable.h"

namespace chvox::ctl {

Status Fail(Environment& env, Status status, const std::string& message) {
  env.error << "chvoxctl: " << Printable(message) << '\n';
  return status;
}

Status Usage(Environment& env, const std::string& message) { return Fail(env, Status::kUsage, message); }

Status FileError(Environment& env, const StoreFailure& failure) {
  return Fail(env, Status::kFileError,
              Printable(failure.file) + ": " + std::string(failure.step.what) + ": " + failure.reason);
}

std::string LateFailureWords(const StoreFailure& failure) {
  return std::string(failure.step.what) + ": " + failure.reason +
         "; the change is made, but may not survive a power loss";
}

}  // namespace chvox::ctl
