#include "console/ansi/key_parser.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "console/ansi/key_event.h"
#include "console/ansi/mouse_report.h"
#include "console/keys.h"
#include "text/cp437.h"

namespace chvox {
namespace {

constexpr uint8_t kEsc = 0x1B;

using keys::Alt;
using keys::FunctionKey;

bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// The last byte of an escape sequence that is no control sequence (ESC (B, ESC c).
bool IsEscapeFinal(uint8_t b) { return b >= 0x30 && b <= 0x7E; }
// ESC and one of these begins a control string (OSC, DCS, SOS, PM, APC),
// which runs to ST.
bool IsControlStringStart(uint8_t b) { return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_'; }
uint8_t At(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// The paste marks, CSI 200 ~ and CSI 201 ~.
constexpr std::string_view kPasteStartParameters = "200";
constexpr std::string_view kPasteEndParameters = "201";

// A key by the number or the final letter of its sequence.
struct KeyOf {
  int id;
  Key key;
};

std::optional<Key> Lookup(std::span<const KeyOf> table, int id) {
  const auto found = std::find_if(table.begin(), table.end(), [id](const KeyOf& k) { return k.id == id; });
  return found != table.end() ? std::optional(found->key) : std::nullopt;
}

// ESC [ number ~: the editing keys in vt220's and rxvt's numbers, the
// function keys in vt220's.
constexpr std::array kTildeKeys{
    KeyOf{1, keys::kHome},     KeyOf{2, keys::kInsert},    KeyOf{3, keys::kDelete},   KeyOf{4, keys::kEnd},
    KeyOf{5, keys::kPageUp},   KeyOf{6, keys::kPageDown},  KeyOf{7, keys::kHome},     KeyOf{8, keys::kEnd},
    KeyOf{11, FunctionKey(1)}, KeyOf{12, FunctionKey(2)},  KeyOf{13, FunctionKey(3)}, KeyOf{14, FunctionKey(4)},
    KeyOf{15, FunctionKey(5)}, KeyOf{17, FunctionKey(6)},  KeyOf{18, FunctionKey(7)}, KeyOf{19, FunctionKey(8)},
    KeyOf{20, FunctionKey(9)}, KeyOf{21, FunctionKey(10)},
};

// A final letter, unmodified, after ESC [ or ESC O (the function keys' after
// ESC [ as the keyboard protocol sends them with Num Lock: CSI 1 ; 129 P).
constexpr std::array kLetterKeys{
    KeyOf{'A', keys::kUp},      KeyOf{'B', keys::kDown},    KeyOf{'C', keys::kRight},   KeyOf{'D', keys::kLeft},
    KeyOf{'H', keys::kHome},    KeyOf{'F', keys::kEnd},     KeyOf{'P', FunctionKey(1)}, KeyOf{'Q', FunctionKey(2)},
    KeyOf{'R', FunctionKey(3)}, KeyOf{'S', FunctionKey(4)},
};

// The key's number and modifiers; a modified key has no PC code here. The
// Caps Lock and Num Lock bits are no modifiers.
std::optional<int> Unmodified(std::string_view parameters) {
  const std::optional<key_event::KeyEvent> event = key_event::Parse(parameters);
  if (!event || event->modifiers != 0) return std::nullopt;
  return static_cast<int>(event->number);
}

std::optional<Key> TildeKey(std::string_view parameters) {
  const std::optional<int> number = parameters.empty() ? std::nullopt : Unmodified(parameters);
  return number ? Lookup(kTildeKeys, *number) : std::nullopt;
}

// A control sequence without intermediate bytes: the cursor and editing keys
// (with a number of 1 only, as the keyboard protocol adds modifiers: CSI 1 ; 129 A),
// Shift-Tab, and the keyboard protocol's CSI number ; modifiers u.
std::optional<Key> CsiKey(std::string_view parameters, char final) {
  if (final == '~') return TildeKey(parameters);
  if (final == 'Z') return parameters.empty() ? std::optional(keys::kShiftTab) : std::nullopt;
  if (final == 'u') {
    const std::optional<key_event::KeyEvent> event = key_event::Parse(parameters);
    return event ? key_event::UnicodeKey(*event) : std::nullopt;
  }
  if (Unmodified(parameters) != 1) return std::nullopt;
  return Lookup(kLetterKeys, final);
}

// ESC O and a letter; Shift-Tab too, as ESC [ Z.
std::optional<Key> Ss3Key(std::string_view parameters, char final) {
  return final == '~' || final == 'u' ? std::nullopt : CsiKey(parameters, final);
}

}  // namespace

KeyParser::KeyParser(std::vector<KeyString> terminalKeys, bool utf8) : utf8_(utf8) {
  // Only escape sequences: single bytes (a Backspace of ^H or DEL) are decoded anyway.
  for (KeyString& key : terminalKeys) {
    if (key.bytes.size() >= 2 && key.bytes.size() <= kLongestKeyString && At(key.bytes, 0) == kEsc)
      terminalKeys_.push_back(std::move(key));
  }
}

std::optional<Input> KeyParser::Read(uint8_t b) { return Step(b); }

std::optional<Input> KeyParser::Reread() {
  const auto b = static_cast<uint8_t>(replay_.front());
  replay_.erase(0, 1);
  return Step(b);
}

std::optional<Input> KeyParser::Step(uint8_t b) {
  given_.reset();
  Examine(b);
  return std::exchange(given_, std::nullopt);
}

std::optional<Input> KeyParser::TimeOut() {
  given_.reset();
  EndTimedOut();
  return std::exchange(given_, std::nullopt);
}

void KeyParser::Clear() {
  replay_.clear();
  EndSequence();
  inPaste_ = false;
}

void KeyParser::EndSequence(std::optional<Input> input) {
  state_ = State::kGround;
  pendingLength_ = 0;
  utf8Char_ = {};
  if (input && !inPaste_) Give(*input);
}

std::string_view KeyParser::Sequence::Parameters() const {
  return {parameters.data(), std::min(parameterCount, parameters.size())};
}

// Each family of sequences has a parser of its own: the byte after ESC
// (Alt with a key, or which family follows), CSI, SS3, the control strings
// of a terminal's reports. Bracketed paste uses the same parsers, and only
// the text between the sequences is pasted.
void KeyParser::Examine(uint8_t b) {
  ++examined_;
  switch (state_) {
    case State::kGround:
      Ground(b);
      break;
    case State::kUtf8:
      if (!Utf8Continue(b)) ReadAgain(b);
      break;
    case State::kEscape:
      if (matchKeyStrings_) {
        MatchKeyString(b);
      } else {
        AfterEscape(b);
      }
      break;
    case State::kNfEscape:
      EscapeInPaste(b);
      break;
    case State::kCsiStart:
    case State::kLinuxFunction:
    case State::kCsiParameters:
    case State::kMouse:
      Csi(b);
      break;
    case State::kSs3Start:
    case State::kSs3Parameters:
      Ss3(b);
      break;
    case State::kStringStart:
    case State::kString:
    case State::kStringEscape:
      ControlString(b);
      break;
  }
}

void KeyParser::Ground(uint8_t b) {
  if (b == kEsc) {
    state_ = State::kEscape;
    pending_[0] = b;
    pendingLength_ = 1;
    // Pasted, a sequence is never a key.
    matchKeyStrings_ = !inPaste_ && !terminalKeys_.empty();
  } else if (inPaste_) {
    Pasted(b);
  } else if (b < 0x80) {
    Give(keys::OfByte(b));
  } else {
    Text(b);
  }
}

// The terminal's own key strings come first. While the bytes since ESC may
// still be one, they are only kept; when they can be none, they are read
// again as an ordinary sequence.
void KeyParser::MatchKeyString(uint8_t b) {
  pending_[pendingLength_++] = b;
  const std::string_view bytes(reinterpret_cast<const char*>(pending_.data()), pendingLength_);
  bool prefix = false;
  for (const KeyString& key : terminalKeys_) {
    if (!key.bytes.starts_with(bytes)) continue;
    if (key.bytes.size() == bytes.size()) {
      EndSequence(key.key);
      return;
    }
    prefix = true;
  }
  if (prefix) return;
  matchKeyStrings_ = false;
  replay_.insert(0, bytes.substr(1));
  pendingLength_ = 0;
}

// The byte after ESC: the start of a sequence, or Alt with a key.
void KeyParser::AfterEscape(uint8_t b) {
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::kCsiStart : State::kSs3Start;
    return;
  }
  if (inPaste_) {
    EscapeInPaste(b);
    return;
  }
  switch (b) {
    case ']':
    case 'P':
      second_ = b;
      state_ = State::kStringStart;
      return;
    case 0x7F:
    case 0x08:
      EndSequence(keys::kAltBackspace);
      return;
    case ' ':
      EndSequence(keys::Code(' '));  // Alt-Space is a plain space on a PC
      return;
    default:
      break;
  }
  if (b > 0x20 && b < 0x7F) {
    EndSequence(Alt(b));
    return;
  }
  // Escape followed by Escape, a control or a non-ASCII character: two keys.
  EndSequence(keys::kEscape);
  ReadAgain(b);
}

// Pasted text may hold any escape sequence (a copy of a terminal's output:
// ESC ( B, ESC ] 0 ; title BEL): each is dropped whole, a control string to
// its end, intermediate bytes to their final byte. A byte that can continue
// none ends a lone ESC, which is dropped, and is read afresh.
void KeyParser::EscapeInPaste(uint8_t b) {
  if (state_ == State::kEscape && IsControlStringStart(b)) {
    state_ = State::kString;
    return;
  }
  if (IsIntermediate(b)) {
    state_ = State::kNfEscape;
    return;
  }
  EndSequence();
  if (!IsEscapeFinal(b)) ReadAgain(b);
}

KeyParser::ByteKind KeyParser::Collect(uint8_t b) {
  Sequence& s = sequence_;
  if (IsParameter(b) && !s.intermediates) {
    if (s.parameterCount < s.parameters.size()) s.parameters[s.parameterCount] = static_cast<char>(b);
    ++s.parameterCount;
    return ByteKind::kCollected;
  }
  // SS3 takes no intermediate bytes. A parameter byte after them is
  // malformed (ESC [ - 9 7 u), yet the sequence runs on to its final byte and
  // is dropped whole: none of it is typed.
  if ((IsIntermediate(b) || IsParameter(b)) && state_ == State::kCsiParameters) {
    s.intermediates = true;
    return ByteKind::kCollected;
  }
  if (IsFinal(b)) return ByteKind::kFinal;
  // Broken off: the byte is read afresh.
  EndSequence();
  ReadAgain(b);
  return ByteKind::kBrokenOff;
}

// ESC [, then parameters and intermediates to a final byte; the Linux
// console's ESC [ [ letter (pasted, ESC [ [ is a sequence of its own); a
// mouse report's raw bytes; the paste mark.
void KeyParser::Csi(uint8_t b) {
  switch (state_) {
    case State::kCsiStart:
      if (b == '[' && !inPaste_) {
        state_ = State::kLinuxFunction;
        return;
      }
      sequence_ = Sequence{};
      state_ = State::kCsiParameters;
      break;
    case State::kLinuxFunction:  // F1 to F5
      EndSequence(b >= 'A' && b <= 'E' ? std::optional(FunctionKey(b - 'A' + 1)) : std::nullopt);
      return;
    case State::kMouse:
      if (++mouseBytes_ == 3) EndSequence();
      return;
    default:
      break;
  }
  if (Collect(b) == ByteKind::kFinal) CsiFinal(static_cast<char>(b));
}

// The final byte: an answer, a paste mark, a key, a mouse report or the start
// of an old-style one, or nothing the program reads. Pasted, only the answers
// and the end mark are read; any other sequence is dropped.
void KeyParser::CsiFinal(char final) {
  const Sequence& s = sequence_;
  const bool unknown = s.parameterCount > s.parameters.size() || s.intermediates;
  if (s.parameterCount > 0 && s.parameters[0] == '?' && !s.intermediates) {
    Answer(final);
  } else if (!unknown && final == '~' && s.Parameters() == kPasteEndParameters) {
    EndSequence();
    inPaste_ = false;
  } else if (unknown || inPaste_) {
    EndSequence();
  } else if (final == 'M' && s.parameterCount == 0) {
    // An old-style mouse report carries three raw bytes after ESC [ M.
    state_ = State::kMouse;
    mouseBytes_ = 0;
  } else if (s.Parameters().starts_with('<')) {
    EndSequence(mouse_report::Parse(s.Parameters().substr(1), final));
  } else if (final == '~' && s.Parameters() == kPasteStartParameters) {
    EndSequence();
    inPaste_ = true;
    paste_ = static_cast<uint8_t>(paste_ % 255 + 1);
  } else {
    EndSequence(CsiKey(s.Parameters(), final));
  }
}

// The answers to the program's queries; however long (a device's attribute
// list), they are recognised by their first and final bytes.
void KeyParser::Answer(char final) {
  if (final == 'u') answers_.keyboardFlags = true;
  if (final == 'c') answers_.deviceAttributes = true;
  EndSequence();
}

// ESC O, then parameters to a final byte.
void KeyParser::Ss3(uint8_t b) {
  if (state_ == State::kSs3Start) {
    sequence_ = Sequence{};
    state_ = State::kSs3Parameters;
  }
  if (Collect(b) != ByteKind::kFinal) return;
  const Sequence& s = sequence_;
  EndSequence(s.parameterCount > s.parameters.size() ? std::nullopt : Ss3Key(s.Parameters(), static_cast<char>(b)));
}

// A terminal's report (OSC, DCS) runs to BEL or ESC \; Alt-] or Alt-P is
// followed by nothing or by an ordinary key.
void KeyParser::ControlString(uint8_t b) {
  switch (state_) {
    case State::kStringStart: {
      const bool report = second_ == ']' ? b >= '0' && b <= '9' : IsParameter(b) || (IsIntermediate(b) && b != ' ');
      if (report) {
        state_ = State::kString;
        return;
      }
      EndSequence(Alt(second_));
      ReadAgain(b);
      return;
    }
    case State::kString:
      if (b == 0x07 || b == 0x18 || b == 0x1A) EndSequence();  // BEL ends it; CAN, SUB cancel it
      if (b == kEsc) state_ = State::kStringEscape;
      return;
    default:  // ESC inside the report
      EndSequence();
      // Not the backslash that ends it: the ESC starts what follows.
      if (b != '\\') {
        ReadAgain(b);
        ReadAgain(kEsc);
      }
      return;
  }
}

// Pasted text is streamed as keys as it comes, marked with the number of its
// paste; its control bytes are dropped.
void KeyParser::Pasted(uint8_t b) {
  if (b >= 0x20 && b < 0x7F) {
    Give(TextKey(b));
  } else if (b >= 0x80) {
    Text(b);
  }
}

void KeyParser::Text(uint8_t b) {
  if (!utf8_) {
    // Outside UTF-8 the terminal's bytes are taken as Latin-1.
    const std::optional<uint8_t> code = cp437::FromUnicode(b);
    if (code && *code >= 0x80) Give(TextKey(*code));
    return;
  }
  Utf8Char c;
  if (b >= 0xC2 && b <= 0xDF) {
    c.length = 2;
    c.codePoint = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    c.length = 3;
    c.codePoint = b & 0x0F;
    if (b == 0xE0) c.low = 0xA0;   // overlong
    if (b == 0xED) c.high = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    c.length = 4;
    c.codePoint = b & 0x07;
    if (b == 0xF0) c.low = 0x90;   // overlong
    if (b == 0xF4) c.high = 0x8F;  // beyond U+10FFFF
  } else {
    return;  // no lead byte
  }
  c.have = 1;
  utf8Char_ = c;
  state_ = State::kUtf8;
}

bool KeyParser::Utf8Continue(uint8_t b) {
  Utf8Char& c = utf8Char_;
  const bool second = c.have == 1;
  const bool fits = b >= (second ? c.low : 0x80) && b <= (second ? c.high : 0xBF);
  if (fits) {
    c.codePoint = (c.codePoint << 6) | (b & 0x3F);
    if (++c.have < c.length) return true;
  }
  const char32_t codePoint = c.codePoint;
  c = Utf8Char{};
  state_ = State::kGround;
  // A broken character is dropped and the byte that broke it read afresh.
  if (!fits) return false;
  // Only characters beyond ASCII: a typed arrow symbol must not read as Escape.
  const std::optional<uint8_t> code = cp437::FromUnicode(codePoint);
  if (code && *code >= 0x80) Give(TextKey(*code));
  return true;
}

void KeyParser::EndTimedOut() {
  // The paste ends, and what was half read of it is dropped.
  if (inPaste_) {
    inPaste_ = false;
    EndSequence();
    return;
  }
  switch (state_) {
    case State::kEscape:
      if (matchKeyStrings_ && pendingLength_ > 1) {
        // No key string after all: the bytes are read as an ordinary sequence.
        matchKeyStrings_ = false;
        replay_.insert(0, reinterpret_cast<const char*>(pending_.data()) + 1, pendingLength_ - 1);
        pendingLength_ = 0;
        return;
      }
      EndSequence(keys::kEscape);
      return;
    // Escape and the key alone: Alt with it.
    case State::kCsiStart:
      EndSequence(Alt('['));
      return;
    case State::kSs3Start:
      EndSequence(Alt('O'));
      return;
    case State::kStringStart:
      EndSequence(Alt(second_));
      return;
    case State::kStringEscape:
      // No backslash came to end the report: the ESC was the key Escape.
      EndSequence(keys::kEscape);
      return;
    default:
      EndSequence();
      return;
  }
}

}  // namespace chvox
