/*
 * Turns a failed step into a StoreFailure, either from an errno mapped to its DOS number or from
 * the store's own wording with the number fixed at 5.
 */
#include "settings/store/store_failure.h"

#include <cerrno>
#include <cstring>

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

StoreFailure FailureOf(const IoStep& step, int error, std::string_view file) {
  // The text strerror points to is copied into a string here, so a later strerror call cannot
  // change the reason.
  return {step, DosErrorCode(error, step.direction), std::strerror(error), std::string(file)};
}

StoreFailure Refusal(const IoStep& step, std::string_view reason, std::string_view file) {
  constexpr int kAccessDenied = 5;
  return {step, kAccessDenied, std::string(reason), std::string(file)};
}

}  // namespace chvox
