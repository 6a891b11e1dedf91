#pragma once
// What the system says of a Win32 error, in the user's language
// (FormatMessageW), as the POSIX build gives strerror's words: one line, no
// full stop at its end.
#include <string>
#include <system_error>

#include "win32/files.h"

namespace chvox::win32 {

// "error N" where the system has no words for it.
std::string ErrorText(Error error);

// The category whose message is ErrorText, for a std::system_error that
// carries a Win32 error.
const std::error_category& ErrorCategory();

}  // namespace chvox::win32
