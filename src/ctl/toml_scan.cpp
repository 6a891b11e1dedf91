#include "ctl/toml_scan.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "text/printable.h"
#include "text/utf8.h"

namespace chvox::ctl {
namespace {

constexpr char32_t kPlaneSize = 0x10000;

class Scanner {
 public:
  Scanner(std::string_view text, char32_t shieldPlane) : text_(text), shieldPlane_(shieldPlane) {}

  TomlScan Run() {
    while (at_ < text_.size() && !out_.refusal) Step(text_[at_]);
    return std::move(out_);
  }

 private:
  void Step(char c) {
    if (c == '\n') {
      ++line_;
      ++at_;
      if (open_.empty() && !header_) StartStatement();
    } else if (c == '#') {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    } else if (c == '"' || c == '\'') {
      String(c);
    } else {
      ++at_;
      if (inKey_) {
        KeyByte(c);
      } else {
        ValueByte(c);
      }
    }
  }

  void StartStatement() {
    inKey_ = true;
    parts_ = 0;
    key_.clear();
    keyReadable_ = true;
  }

  void Deeper(size_t depth) {
    if (depth <= kDeepestNesting) return;
    out_.refusal = DocumentError{
        line_, "nested more than " + std::to_string(kDeepestNesting) + " levels deep: not a settings document"};
  }

  void KeyPart() {
    if (parts_ == 0) parts_ = 1;
    Deeper(open_.size() + parts_);
  }

  void KeyByte(char c) {
    switch (c) {
      case ' ':
      case '\t':
      case '\r':
        return;
      case '.':
        ++parts_;
        keyReadable_ = false;  // a dotted key names no setting
        Deeper(open_.size() + parts_);
        return;
      case '=':
        if (open_.empty() && !tables_ && parts_ == 1 && keyReadable_) out_.keys.push_back({line_, key_});
        inKey_ = false;
        return;
      case '[':
        // A table header: [a.b] or [[a.b]], where only its parts nest.
        if (open_.empty() && parts_ == 0 && !header_) {
          header_ = tables_ = true;
          const bool array = at_ < text_.size() && text_[at_] == '[';
          if (array) ++at_;
          HeaderName(array);
        }
        return;
      case ']':
        if (header_) {
          header_ = false;
          if (at_ < text_.size() && text_[at_] == ']') ++at_;
          inKey_ = false;  // the rest of the line is no key
        }
        return;
      case '}':  // an empty inline table, or a comma before its end
        Close();
        inKey_ = false;
        return;
      default:
        KeyPart();
        key_ += c;
        return;
    }
  }

  // The parser reads a header's name only from a character that can begin
  // one, and asserts that it can: a character outside ASCII, '=', '.', a
  // third bracket or the line's end there would end the program, not be
  // reported. `at_` is past the header's brackets; the name follows the
  // blanks after them. "[ [" is the parser's own error.
  void HeaderName(bool array) {
    size_t at = at_;
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) ++at;
    if (at == text_.size() || (!array && at > at_ && text_[at] == '[')) return;
    const char c = text_[at];
    const bool bare =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (bare || c == '"' || c == '\'' || c == ']') return;
    std::string shown = "the line's end";
    if (c != '\n' && c != '\r') {
      size_t end = at;
      if (!NextCodePoint(text_, end)) end = at + 1;
      shown = "'" + Printable(text_.substr(at, end - at)) + "'";
    }
    out_.refusal = DocumentError{line_, "a table header's name cannot begin with " + shown +
                                            " (a bare name is ASCII letters, digits, '_' and '-'; quote any other)"};
  }

  void ValueByte(char c) {
    switch (c) {
      case '{':
        open_.push_back(c);
        Deeper(open_.size());
        inKey_ = true;
        parts_ = 0;
        return;
      case '[':
        open_.push_back(c);
        Deeper(open_.size());
        return;
      case '}':
        // Where an array's next value would be, the parser takes a '}' for
        // one and asserts that it is none; an array ends with ']' anyway.
        if (!open_.empty() && open_.back() == '[') {
          out_.refusal = DocumentError{line_, "'}' inside an array, which ends with ']'"};
          return;
        }
        Close();
        return;
      case ']':
        Close();
        return;
      case ',':
        if (!open_.empty() && open_.back() == '{') {
          inKey_ = true;
          parts_ = 0;
        }
        return;
      default:
        return;
    }
  }

  void Close() {
    if (!open_.empty()) open_.pop_back();
  }

  // From the opening quote past the closing one (and the up to two quotes a
  // multi-line string may hold before it); a one-line string that meets the
  // line's end stops there, which the parser refuses.
  void String(char quote) {
    const bool multiLine = text_.substr(at_, 3) == std::string(3, quote);
    const bool basic = quote == '"';
    at_ += multiLine ? 3 : 1;
    if (inKey_) KeyPart();
    std::string content;
    while (at_ < text_.size() && !out_.refusal) {
      const char c = text_[at_];
      if (c == quote && (!multiLine || text_.substr(at_, 3) == std::string(3, quote))) {
        at_ += multiLine ? 3 : 1;
        for (int extra = 0; multiLine && extra < 2 && at_ < text_.size() && text_[at_] == quote; ++extra) ++at_;
        break;
      }
      if (c == '\n') {
        if (!multiLine) break;
        ++line_;
      }
      if (basic && c == '\\') {
        Escape();
        keyReadable_ = false;
        continue;
      }
      content += c;
      ++at_;
    }
    if (inKey_) key_ += content;
  }

  // A backslash and what follows it. \U names any code point, the shield's
  // plane too, which would come out of the parser as a shifted character.
  void Escape() {
    ++at_;
    if (at_ >= text_.size()) return;
    const char kind = text_[at_];
    if (kind == '\n') ++line_;
    ++at_;
    if (kind != 'U' || at_ + 8 > text_.size()) return;
    uint32_t code = 0;
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 8, code, 16);
    if (error != std::errc{} || end != text_.data() + at_ + 8) return;
    if (code >= shieldPlane_ && code < shieldPlane_ + kPlaneSize) {
      std::array<char, 16> name{};
      std::snprintf(name.data(), name.size(), "U+%05X", static_cast<unsigned>(code));
      out_.refusal = DocumentError{line_, std::string("character ") + name.data() + " is not in code page 437"};
    }
  }

  std::string_view text_;
  char32_t shieldPlane_;
  size_t at_ = 0;
  size_t line_ = 1;
  std::vector<char> open_;  // the inline tables ('{') and arrays ('[') around
  bool inKey_ = true;
  bool header_ = false;
  bool tables_ = false;  // a table header was seen: keys are no longer top-level
  size_t parts_ = 0;
  std::string key_;
  bool keyReadable_ = true;
  TomlScan out_;
};

}  // namespace

TomlScan ScanToml(std::string_view text, char32_t shieldPlane) { return Scanner(text, shieldPlane).Run(); }

}  // namespace chvox::ctl
