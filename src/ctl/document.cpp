#include "ctl/document.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "ctl/text_codec.h"
#include "ctl/toml_scan.h"

namespace chvox::ctl {
namespace {

constexpr std::string_view kHeader =
    "# CHVOX.CFG, the settings of the Chronivox 2.00 bulletin compiler, written by\n"
    "# `chvoxctl dump`. `chvoxctl load` reads it back: keys left out keep their\n"
    "# values, and nothing is written unless every value is valid.\n";

// toml++ 3.3.0 reaches __builtin_unreachable() when it asks whether some
// characters from U+00A1 up are whitespace (its generated table misses them),
// as it does for a non-ASCII character in a key or after a line-ending
// backslash. So the parser never sees those: every non-ASCII character of the
// Basic Multilingual Plane goes in as the private-use character 0xF0000 above
// it and comes back out of every key, string and message the parser returns.
// A document that holds a character of that plane itself, or an escape for
// one, is refused.
constexpr char32_t kShift = 0xF0000;

bool Shifted(char32_t c) { return c >= kShift && c < kShift + 0x10000; }

// Hands every code point of `text` to `each`, until it returns false; a byte
// that starts no UTF-8 character is copied to `out` as it is, left for the
// parser, which reports it.
template <class Each>
void ForEachCodePoint(std::string_view text, std::string& out, Each each) {
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const std::optional<char32_t> c = NextCodePoint(text, at);
    if (!c) {
      at = start + 1;
      out += text[start];
      continue;
    }
    if (!each(*c)) return;
  }
}

std::variant<std::string, DocumentError> Shielded(std::string_view text) {
  std::string out;
  size_t line = 1;
  std::optional<DocumentError> error;
  ForEachCodePoint(text, out, [&](char32_t c) {
    if (c == U'\n') ++line;
    if (Shifted(c)) {
      std::array<char, 16> code{};
      std::snprintf(code.data(), code.size(), "U+%05X", static_cast<unsigned>(c));
      error = DocumentError{line, std::string("character ") + code.data() + " is not in code page 437"};
      return false;
    }
    AppendUtf8(out, c >= 0x80 && c < 0x10000 ? c + kShift : c);
    return true;
  });
  if (error) return *error;
  return out;
}

std::string Unshielded(std::string_view text) {
  std::string out;
  ForEachCodePoint(text, out, [&out](char32_t c) {
    AppendUtf8(out, Shifted(c) ? c - kShift : c);
    return true;
  });
  return out;
}

// A literal string ('...') where it can be one, for the backslashes of
// paths. The formatter would also write a text with a line feed as one,
// which TOML does not allow: a text with any control character is a basic
// string, where the formatter escapes every one of them.
std::string TomlString(const std::string& text) {
  std::ostringstream out;
  const toml::value<std::string> value(text);
  const bool controls =
      std::any_of(text.begin(), text.end(), [](char c) { return IsControl(static_cast<uint8_t>(c)); });
  out << toml::toml_formatter(
      value, controls ? toml::format_flags::allow_unicode_strings
                      : toml::format_flags::allow_literal_strings | toml::format_flags::allow_unicode_strings);
  return out.str();
}

std::string TomlValue(const SettingsRecord& record, const Setting& s) {
  switch (RulesOf(s.kind).form) {
    case ValueForm::kString:
      return TomlString(DocumentText(TextOf(record, s)));
    case ValueForm::kBoolean:
      return IsYes(NumberOf(record, s)) ? "true" : "false";
    case ValueForm::kNumber:
      break;
  }
  const int32_t number = NumberOf(record, s);
  const std::string_view name = ColorName(s, number);
  return std::to_string(number) + (name.empty() ? "" : "  # " + std::string(name));
}

// The value as `set` would take it on the command line, so a document checks
// exactly as `set` does; empty when the TOML type cannot stand for the kind.
std::optional<std::string> CommandLineValue(const Setting& s, const toml::node& node) {
  if (const auto* text = node.as_string()) return Unshielded(text->get());
  if (RulesOf(s.kind).form == ValueForm::kString) return std::nullopt;
  if (const auto* number = node.as_integer()) return std::to_string(number->get());
  if (const auto* flag = node.as_boolean()) return flag->get() ? "true" : "false";
  return std::nullopt;
}

void ReadSetting(std::string_view key, const toml::node& node, ParsedDocument& out) {
  const size_t line = node.source().begin.line;
  const Setting* s = FindSetting(key);
  if (s == nullptr) {
    out.errors.push_back({line, UnknownSetting(key)});
    return;
  }
  const std::optional<std::string> input = CommandLineValue(*s, node);
  if (!input) {
    out.errors.push_back({line, std::string(key) + ": expected " + std::string(RulesOf(s->kind).expected)});
    return;
  }
  auto parsed = ParseValue(*s, *input);
  if (const auto* error = std::get_if<ValueError>(&parsed)) {
    out.errors.push_back({line, std::string(key) + ": invalid value '" + Printable(*input) + "': " + error->reason});
    return;
  }
  out.assignments.push_back({s, std::get<Value>(std::move(parsed))});
}

// The parser names a quoted key it finds twice wrongly ('"fgfgText" '), so
// a key given twice is named here, as `set` names it.
std::string ParserMessage(const std::string& message, size_t line, const TomlScan& scan) {
  if (message.find("cannot redefine existing") == std::string::npos) return message;
  const auto key = std::find_if(scan.keys.begin(), scan.keys.end(), [line](const auto& k) { return k.line == line; });
  if (key == scan.keys.end()) return message;
  const auto first = std::find_if(scan.keys.begin(), key, [&](const auto& k) { return k.name == key->name; });
  if (first == key) return message;
  return Unshielded(key->name) + " is given twice (first on line " + std::to_string(first->line) + ")";
}

}  // namespace

std::string DumpDocument(const SettingsRecord& record) {
  std::string out(kHeader);
  for (const Setting& s : kSettings) {
    out += "\n# " + std::string(s.meaning) + " (" + KindText(s) + ")\n";
    out += std::string(s.name) + " = " + TomlValue(record, s) + "\n";
  }
  return out;
}

ParsedDocument ParseDocument(std::string_view text, std::string_view sourceName) {
  ParsedDocument out;
  const TomlScan scan = ScanToml(text, kShift);
  if (scan.refusal) {
    out.errors.push_back(*scan.refusal);
    return out;
  }
  auto shielded = Shielded(text);
  if (auto* error = std::get_if<DocumentError>(&shielded)) {
    out.errors.push_back(std::move(*error));
    return out;
  }
  toml::table table;
  try {
    table = toml::parse(std::get<std::string>(shielded), sourceName);
  } catch (const toml::parse_error& error) {
    const size_t line = error.source().begin.line;
    out.errors.push_back({line, ParserMessage(Unshielded(error.description()), line, scan)});
    return out;
  }
  for (const auto& [key, node] : table) ReadSetting(Unshielded(key.str()), node, out);
  // The table keeps its keys sorted by name; people read the file by line.
  const auto byLine = [](const auto& a, const auto& b) { return a.line < b.line; };
  std::stable_sort(out.errors.begin(), out.errors.end(), byLine);
  std::sort(out.assignments.begin(), out.assignments.end(),
            [](const Assignment& a, const Assignment& b) { return a.setting->offset < b.setting->offset; });
  return out;
}

}  // namespace chvox::ctl
