#pragma once
// Turns the bytes a terminal sends for keys into the console's key codes, and
// its mouse reports into mouse events, through a type-ahead that holds them
// as a PC's keyboard buffer does. Pure: it is fed bytes and told when a wait
// for the rest of a sequence ran out, and never reads anything itself. The
// bytes are read by the parser (key_parser.h); this is what is kept of what
// it reads, and when it reads on.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ansi/key_parser.h"
#include "console/device.h"
#include "console/keys.h"

namespace chvox {

class KeyDecoder {
 public:
  // The type-ahead's keys (console/keys.h). While the program reads keys
  // nothing is lost: bytes past the last wait undecoded. Keys that arrive
  // while it is busy and find the buffer full are dropped; but a typed key
  // or a mouse event takes the place of pasted text.
  static constexpr size_t kCapacity = kTypeAheadKeys;
  static constexpr size_t kLongestKeyString = KeyParser::kLongestKeyString;

  explicit KeyDecoder(std::vector<KeyString> terminalKeys = {}, bool utf8 = true)
      : parser_(std::move(terminalKeys), utf8) {}

  void Feed(std::string_view bytes);
  // The wait for the rest of a sequence ran out: a lone Escape is the key
  // Escape, an unfinished sequence is dropped, a paste ends.
  void TimedOut();
  // The program is busy: decode everything fed so far, dropping the keys that
  // do not fit the type-ahead.
  void DropOverflow() { Decode(true); }
  // Part of a sequence is held, or a paste has not ended: wait briefly for the
  // rest, then TimedOut().
  bool Incomplete() const { return !parser_.AtRest() && keys_.size() < kCapacity; }

  bool HasKey() const { return !keys_.empty(); }
  // The next key or mouse event.
  std::optional<Input> Take();

  using Answers = KeyParser::Answers;
  // What the terminal answered to the program's queries since the last look.
  Answers TakeAnswers() { return parser_.TakeAnswers(); }
  // Drops the type-ahead and anything half read.
  void Clear();

  // For the fuzz target's bounds: how many times a byte was looked at, and how
  // many bytes of an unfinished sequence are kept (bytes not yet looked at, behind
  // a full type-ahead, are not counted).
  uint64_t BytesExamined() const { return parser_.BytesExamined(); }
  size_t BytesHeld() const { return parser_.BytesHeld(); }

 private:
  void Decode(bool dropOverflow = false);
  void Push(const Input& input);

  KeyParser parser_;
  // Bytes fed but not yet looked at, while the type-ahead is full.
  std::string input_;
  size_t inputRead_ = 0;
  // The wait ran out while the type-ahead was full: what is still held is
  // decoded as timed out when there is room.
  bool timedOut_ = false;
  std::deque<Input> keys_;
};

}  // namespace chvox
