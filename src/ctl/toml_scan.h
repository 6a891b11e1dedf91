#pragma once
// A document read for TOML's lexical structure alone (strings, comments,
// keys, brackets) before the parser sees it, for what the parser cannot be
// trusted with: how deep the document nests, which characters its escapes
// stand for, and the places where the parser asserts what it meets (an
// assertion ends a build without NDEBUG, Debian's package among them).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/document.h"

namespace chvox::ctl {

// Far beyond a settings document (one level: keys at the top), far below
// what the parser's recursion survives.
inline constexpr size_t kDeepestNesting = 32;

struct TopLevelKey {
  size_t line;
  std::string name;  // as the parser reads it
};

struct TomlScan {
  // Nested deeper than kDeepestNesting (the parts of a dotted key, of a table
  // header, and the inline tables and arrays around them), an escape for a
  // character of the plane the parser is shielded with, a table header's name
  // that begins with no character a name begins with, or a '}' in an array.
  std::optional<DocumentError> refusal;
  // The one-part keys before any table header, where their names could be
  // read without escapes: what a parser's "cannot redefine" is about.
  std::vector<TopLevelKey> keys;
};

// `shieldPlane` is the first code point of the plane an escape may not name.
TomlScan ScanToml(std::string_view text, char32_t shieldPlane);

}  // namespace chvox::ctl
