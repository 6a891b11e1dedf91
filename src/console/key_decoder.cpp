/*
 * Turns a terminal's raw bytes into DOS-style keys: an ordinary code, or 0 with a scan code. Feed
 * appends to held_, and Decode cuts it into pieces with Parse, queueing those that give a key. A
 * piece of length 0 means that the bytes could still grow into a longer sequence, so they stay
 * held until more arrive or TimedOut says that none will. The queue is bounded, so Take decodes
 * the held bytes again once it has made room. After an Escape, the terminal's own key strings come
 * before the built-in sequences.
 */
#include "console/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/cp437.h"

namespace chvox {
namespace {

constexpr uint8_t kEsc = 0x1B;

constexpr Key Extended(uint8_t scan) { return Key{0, scan}; }

constexpr Key kUp = Extended(72), kDown = Extended(80), kRight = Extended(77), kLeft = Extended(75);
constexpr Key kHome = Extended(71), kEnd = Extended(79), kPageUp = Extended(73), kPageDown = Extended(81);
constexpr Key kInsert = Extended(82), kDelete = Extended(83), kShiftTab = Extended(15);
constexpr Key kAltBackspace = Extended(14);
constexpr Key FunctionKey(int n) { return Extended(static_cast<uint8_t>(58 + n)); }  // F1 is 59

// The DOS scan code of Alt with each printable key of a US keyboard; shifted
// characters share their key's code.
constexpr std::array<uint8_t, 128> kAltScan = [] {
  std::array<uint8_t, 128> scan{};
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr uint8_t firstScan[] = {16, 30, 44};
  for (size_t row = 0; row < 3; ++row) {
    for (size_t i = 0; i < rows[row].size(); ++i) {
      const auto letter = static_cast<unsigned char>(rows[row][i]);
      // Scan codes run on along a keyboard row: 's' is second in its row, so it and 'S' get 30 + 1
      // = 31.
      scan[letter] = scan[letter - 'a' + 'A'] = static_cast<uint8_t>(firstScan[row] + i);
    }
  }
  constexpr std::string_view digits = "1234567890", shiftedDigits = "!@#$%^&*()";
  for (size_t i = 0; i < digits.size(); ++i) {
    // The 0 key stands after 9, as on the keyboard, so '0' and ')' get 129.
    scan[static_cast<unsigned char>(digits[i])] = scan[static_cast<unsigned char>(shiftedDigits[i])] =
        static_cast<uint8_t>(120 + i);
  }
  constexpr std::string_view punctuation = "-=[];'`\\,./", shifted = "_+{}:\"~|<>?";
  // Matched by position with both strings above, so the three must stay equally long and in step:
  // '[' and '{' both get 26.
  constexpr uint8_t punctuationScan[] = {130, 131, 26, 27, 39, 40, 41, 43, 51, 52, 53};
  for (size_t i = 0; i < punctuation.size(); ++i) {
    scan[static_cast<unsigned char>(punctuation[i])] = scan[static_cast<unsigned char>(shifted[i])] =
        punctuationScan[i];
  }
  // An entry still 0 means that Alt with this character gives no key.
  return scan;
}();

bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
uint8_t At(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// Parameters that say nothing: no modifier.
bool Unmodified(std::string_view parameters) { return parameters.empty() || parameters == "1"; }

std::optional<Key> CsiKey(std::string_view parameters, std::string_view intermediates, char final) {
  if (!intermediates.empty()) return std::nullopt;
  if (final == '~') {
    // Two digits at most keep stoi from overflowing, and a modified key such as "3;5" is refused
    // rather than read as the plain one.
    if (parameters.empty() || parameters.size() > 2 ||
        !std::all_of(parameters.begin(), parameters.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const int number = std::stoi(std::string(parameters));
    switch (number) {
      case 1:
      case 7:
        return kHome;
      case 2:
        return kInsert;
      case 3:
        return kDelete;
      case 4:
      case 8:
        return kEnd;
      case 5:
        return kPageUp;
      case 6:
        return kPageDown;
      case 11:
      case 12:
      case 13:
      case 14:
      case 15:
        // The numbers skip 16, so the offset grows by one: 15 is F5 and 17 is F6.
        return FunctionKey(number - 10);
      case 17:
      case 18:
      case 19:
      case 20:
      case 21:
        return FunctionKey(number - 11);
      default:
        return std::nullopt;
    }
  }
  if (final == 'Z') return parameters.empty() ? std::optional(kShiftTab) : std::nullopt;
  if (!Unmodified(parameters)) return std::nullopt;
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    default:
      return std::nullopt;
  }
}

std::optional<Key> Ss3Key(std::string_view parameters, char final) {
  if (!Unmodified(parameters)) return std::nullopt;
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1);
    default:
      // The cursor letters mean the same in both forms: ESC O A is Up, as ESC [ A is.
      return CsiKey({}, {}, final);
  }
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeyString> terminalKeys, bool utf8) : utf8_(utf8) {
  // Only escape sequences: single bytes (a Backspace of ^H or DEL) are decoded anyway.
  for (KeyString& key : terminalKeys) {
    if (key.bytes.size() >= 2 && static_cast<uint8_t>(key.bytes[0]) == kEsc) terminalKeys_.push_back(std::move(key));
  }
}

void KeyDecoder::Feed(std::string_view bytes) {
  // New bytes may complete what is held, so an earlier timeout no longer counts.
  timedOut_ = false;
  held_ += bytes;
  Decode(false);
}

void KeyDecoder::TimedOut() {
  // Kept for Take: an Escape held behind a full queue must still be read as timed out when room
  // appears.
  timedOut_ = true;
  Decode(true);
}

std::optional<Key> KeyDecoder::Take() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  if (!held_.empty()) Decode(timedOut_);
  return key;
}

void KeyDecoder::Clear() {
  timedOut_ = false;
  held_.clear();
  keys_.clear();
}

void KeyDecoder::Push(Key key) {
  if (keys_.size() < kCapacity) keys_.push_back(key);
}

void KeyDecoder::Decode(bool timedOut, bool dropOverflow) {
  size_t done = 0;
  while (done < held_.size()) {
    // Checked before parsing, so that the bytes of a key without room stay in held_. With
    // dropOverflow they are consumed and Push discards the key.
    if (!dropOverflow && keys_.size() >= kCapacity) break;
    const Parsed parsed = Parse(std::string_view(held_).substr(done), timedOut);
    // Without this stop an unfinished sequence would loop forever, as done would not advance.
    if (parsed.length == 0) break;
    done += parsed.length;
    if (parsed.key) Push(*parsed.key);
  }
  held_.erase(0, done);
}

KeyDecoder::Parsed KeyDecoder::Parse(std::string_view bytes, bool timedOut) const {
  // The caller must pass at least one byte, which the loop condition in Decode ensures.
  const uint8_t b = At(bytes, 0);
  if (b == kEsc) return ParseEscape(bytes, timedOut);
  if (b == 0x7F || b == 0x08) return {1, Key{8, 0}};
  if (b == 0) return {1, Extended(3)};  // Ctrl-@, as a PC reports it
  if (b < 0x80) return {1, Key{b, 0}};
  if (utf8_) return ParseUtf8(bytes, timedOut);
  // Outside UTF-8 the terminal's bytes are taken as Latin-1.
  const std::optional<uint8_t> code = cp437::FromUnicode(b);
  if (code && *code >= 0x80) return {1, Key{*code, 0}};
  return {1, std::nullopt};
}

KeyDecoder::Parsed KeyDecoder::ParseUtf8(std::string_view bytes, bool timedOut) const {
  const uint8_t lead = At(bytes, 0);
  size_t length = 0;
  char32_t codePoint = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    // A stray continuation byte or an impossible lead is dropped alone, and decoding resumes at
    // the next byte.
    return {1, std::nullopt};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {timedOut ? bytes.size() : 0, std::nullopt};
    const uint8_t b = At(bytes, i);
    // Only the bytes before the wrong one are dropped: after C3 41 the 'A' is still read as a key.
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return {i, std::nullopt};
    // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives U+00E9.
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  // Only characters beyond ASCII: a typed arrow symbol must not read as Escape.
  const std::optional<uint8_t> code = cp437::FromUnicode(codePoint);
  if (code && *code >= 0x80) return {length, Key{*code, 0}};
  return {length, std::nullopt};
}

KeyDecoder::Parsed KeyDecoder::ParseEscape(std::string_view bytes, bool timedOut) const {
  // An unfinished sequence: wait for the rest, or after the wait drop it.
  const Parsed unfinished{timedOut ? bytes.size() : 0, std::nullopt};

  // The terminal's own key strings first, longest match.
  const KeyString* match = nullptr;
  bool prefix = false;
  for (const KeyString& key : terminalKeys_) {
    if (bytes.starts_with(key.bytes)) {
      // Where one string begins another, the longer one present wins, or its tail would be read as
      // typed keys.
      if (!match || key.bytes.size() > match->bytes.size()) match = &key;
    } else if (std::string_view(key.bytes).starts_with(bytes)) {
      prefix = true;
    }
  }
  if (match) return {match->bytes.size(), match->key};
  // After the timeout a mere prefix falls through to the general rules below.
  if (prefix && !timedOut) return {0, std::nullopt};

  // A lone Escape may be the key or the start of a sequence, and only the timeout makes it the
  // key.
  if (bytes.size() == 1) return timedOut ? Parsed{1, Key{27, 0}} : Parsed{0, std::nullopt};
  const uint8_t second = At(bytes, 1);
  // Alt with a key whose Escape-and-key could begin a sequence: only the
  // wait running out tells them apart.
  const Parsed altSecond{2,
                         second < 0x80 && kAltScan[second] ? std::optional(Extended(kAltScan[second])) : std::nullopt};

  if (second == '[') {
    if (bytes.size() == 2) return timedOut ? altSecond : unfinished;
    if (At(bytes, 2) == '[') {  // the Linux console's F1 to F5
      if (bytes.size() == 3) return unfinished;
      const uint8_t letter = At(bytes, 3);
      // ESC [ [ A is F1. Another letter is consumed with the sequence, so that it does not show up
      // as typed text.
      if (letter >= 'A' && letter <= 'E') return {4, FunctionKey(letter - 'A' + 1)};
      return {4, std::nullopt};
    }
    size_t i = 2;
    while (i < bytes.size() && IsParameter(At(bytes, i))) ++i;
    // For ESC [ 1 5 ~ the scan stops at index 4: the parameters are "15", the final byte is '~',
    // and the piece of 5 bytes gives F5.
    const size_t parametersEnd = i;
    while (i < bytes.size() && IsIntermediate(At(bytes, i))) ++i;
    if (i == bytes.size()) return unfinished;
    if (!IsFinal(At(bytes, i))) return {i, std::nullopt};  // broken off: the byte is read afresh
    const std::string_view parameters = bytes.substr(2, parametersEnd - 2);
    const std::string_view intermediates = bytes.substr(parametersEnd, i - parametersEnd);
    const char final = bytes[i];
    // An old-style mouse report carries three raw bytes after ESC [ M.
    if (final == 'M' && parameters.empty() && intermediates.empty()) {
      if (bytes.size() < i + 4) return unfinished;
      // Here i is 2, so 6 bytes go; the three raw ones would otherwise be decoded as keys.
      return {i + 4, std::nullopt};
    }
    // The whole sequence is consumed even when CsiKey knows no key for it.
    return {i + 1, CsiKey(parameters, intermediates, final)};
  }

  if (second == 'O') {
    if (bytes.size() == 2) return timedOut ? altSecond : unfinished;
    size_t i = 2;
    while (i < bytes.size() && IsParameter(At(bytes, i))) ++i;
    if (i == bytes.size()) return unfinished;
    // As with CSI, an unexpected byte ends the sequence but is not consumed.
    if (!IsFinal(At(bytes, i))) return {i, std::nullopt};
    return {i + 1, Ss3Key(bytes.substr(2, i - 2), bytes[i])};
  }

  if (second == ']' || second == 'P') {
    // A terminal's report (OSC, DCS) runs to BEL or ESC \; Alt-] or Alt-P is
    // followed by nothing or by an ordinary key.
    if (bytes.size() == 2) return timedOut ? altSecond : unfinished;
    const uint8_t third = At(bytes, 2);
    const bool report =
        second == ']' ? third >= '0' && third <= '9' : IsParameter(third) || (IsIntermediate(third) && third != ' ');
    // Only two bytes are taken, so the third is decoded next as a key of its own.
    if (!report) return altSecond;
    for (size_t i = 2; i < bytes.size(); ++i) {
      const uint8_t b = At(bytes, i);
      if (b == 0x07) return {i + 1, std::nullopt};
      if (b == 0x18 || b == 0x1A) return {i + 1, std::nullopt};  // CAN, SUB: cancelled
      if (b == kEsc) {
        // This Escape may be the first half of the terminator, so the next byte is needed to
        // decide.
        if (i + 1 == bytes.size()) return unfinished;
        // Any other Escape ends the report unconsumed, so that the sequence it starts is still
        // decoded.
        return {At(bytes, i + 1) == '\\' ? i + 2 : i, std::nullopt};
      }
    }
    return unfinished;
  }

  // Only the first Escape is taken: ESC ESC [ A gives Escape, then Up.
  if (second == kEsc) return {1, Key{27, 0}};  // Escape pressed, then more
  if (second == 0x7F || second == 0x08) return {2, kAltBackspace};
  if (second == ' ') return {2, Key{' ', 0}};  // Alt-Space is a plain space on a PC
  // Each character in this range has an entry in kAltScan, so a key always results: ESC q gives
  // scan code 16.
  if (second > 0x20 && second < 0x7F) return altSecond;
  // Escape followed by a control or a non-ASCII character: two keys.
  return {1, Key{27, 0}};
}

}  // namespace chvox
