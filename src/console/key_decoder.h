#pragma once
// Turns the bytes a terminal sends for keys into the console's key codes.
// Pure: it is fed bytes and told when a wait for the rest of a sequence ran
// out, and never reads anything itself.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"

namespace chvox {

// A key's byte string as terminfo names it (kcuu1, kf1 ...).
struct KeyString {
  std::string bytes;
  Key key;
};

class KeyDecoder {
 public:
  // Like a PC's keyboard buffer, type-ahead holds 15 keys. While the program
  // reads keys nothing is lost: bytes past the 15th wait undecoded. Keys that
  // arrive while it is busy (a beep's pause) and find the buffer full are
  // dropped, as a PC drops them.
  static constexpr size_t kCapacity = 15;

  explicit KeyDecoder(std::vector<KeyString> terminalKeys = {}, bool utf8 = true);

  void Feed(std::string_view bytes);
  // The wait for the rest of a sequence ran out: a lone Escape is the key
  // Escape, an unfinished sequence is dropped.
  void TimedOut();
  // The program is busy: decode everything fed so far, dropping the keys that
  // do not fit the type-ahead.
  void DropOverflow() { Decode(false, true); }
  // Part of a sequence is held: wait briefly for the rest, then TimedOut().
  bool Incomplete() const { return !held_.empty() && keys_.size() < kCapacity; }

  bool HasKey() const { return !keys_.empty(); }
  std::optional<Key> Take();
  // Drops the type-ahead and anything half read.
  void Clear();

 private:
  struct Parsed {
    size_t length = 0;  // 0: the bytes so far are the start of a sequence
    std::optional<Key> key;
  };
  void Decode(bool timedOut, bool dropOverflow = false);
  Parsed Parse(std::string_view bytes, bool timedOut) const;
  Parsed ParseEscape(std::string_view bytes, bool timedOut) const;
  Parsed ParseUtf8(std::string_view bytes, bool timedOut) const;
  void Push(Key key);

  std::vector<KeyString> terminalKeys_;
  bool utf8_;
  std::string held_;
  // The wait ran out while the type-ahead was full: what is still held is
  // decoded as timed out when there is room.
  bool timedOut_ = false;
  std::deque<Key> keys_;
};

}  // namespace chvox
