#pragma once
// UTF-16, the system's own text on Windows (its file names, command line and
// messages), to the UTF-8 the program holds, and back.
#include <string>
#include <string_view>

namespace chvox {

// A surrogate that pairs with none (a Windows name may hold one) becomes
// U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// Each byte the UTF-8 decoder refuses becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace chvox
