#pragma once
// The settings as a TOML document: `dump` writes one, `load` reads one back.
#include <string>
#include <string_view>
#include <vector>

#include "ctl/values.h"
#include "settings/store/settings_record.h"

namespace chvox::ctl {

// Every setting as a top-level key in file order, each after a comment line
// with its meaning and kind.
std::string DumpDocument(const SettingsRecord& record);

struct Assignment {
  const Setting* setting;
  Value value;
};

// One problem of a document, at its line (1-based).
struct DocumentError {
  size_t line;
  std::string message;
};

struct ParsedDocument {
  std::vector<Assignment> assignments;  // in file order
  std::vector<DocumentError> errors;    // by line; the assignments count only when empty
};

// Reads a document of some or all settings, checking every value as `set`
// does. `sourceName` names the document in the parser's messages.
ParsedDocument ParseDocument(std::string_view text, std::string_view sourceName);

}  // namespace chvox::ctl
