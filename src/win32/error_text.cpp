/*
 * Asks the system for an error's message, trims it to one line of UTF-8, and offers the same words
 * through a std::error_category.
 */
#include "win32/error_text.h"

#include <windows.h>

#include <string_view>

#include "text/utf16.h"

namespace chvox::win32 {
namespace {

class Win32Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
  std::string message(int error) const override { return ErrorText(static_cast<Error>(error)); }
};

}  // namespace

std::string ErrorText(Error error) {
  wchar_t* words = nullptr;
  // The system allocates the buffer and stores its address in `words`, hence the cast. Inserts are
  // ignored because there are no arguments to fill them.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::u16string text;
  if (length > 0) text.assign(reinterpret_cast<const char16_t*>(words), length);
  // Freed once the text is copied; after a failed call `words` is still null, which LocalFree
  // accepts.
  LocalFree(words);
  // The system's line ends with a line break and most often a full stop.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  if (text.ends_with(u'.') && !text.ends_with(u"..")) text.pop_back();
  for (char16_t& c : text) {
    if (c == u'\r' || c == u'\n') c = u' ';  // a text of several lines as one
  }
  if (text.empty()) return "error " + std::to_string(error);
  return Utf8FromUtf16(text);
}

const std::error_category& ErrorCategory() {
  // One instance for the whole program, as error categories are compared by address.
  static const Win32Category category;
  return category;
}

}  // namespace chvox::win32
