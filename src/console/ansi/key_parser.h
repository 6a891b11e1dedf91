#pragma once
// Reads the bytes a terminal sends, one at a time, as the console's keys,
// mouse events and the answers to the program's queries: a parser per family
// of sequences (the byte after ESC, CSI, SS3, the control strings of a
// terminal's reports), with bracketed paste read through the same parsers.
// Each step looks at one byte and gives at most one key or event; where to
// keep it is the type-ahead's business (key_decoder.h).
//
// Only the few bytes a key string can need are kept, so reading takes time
// linear in the input and constant memory, whatever a peer sends: an escape
// sequence that never ends costs nothing but the wait.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/device.h"

namespace chvox {

// A key's byte string as terminfo names it (kcuu1, kf1 ...).
struct KeyString {
  std::string bytes;
  Key key;
};

class KeyParser {
 public:
  // The longest terminal key string matched; terminfo's are far shorter, and
  // a longer one is ignored.
  static constexpr size_t kLongestKeyString = 16;

  explicit KeyParser(std::vector<KeyString> terminalKeys = {}, bool utf8 = true);

  // A byte fed. What a sequence broken off leaves is kept to be read again
  // before the next byte fed (Rereading, Reread).
  std::optional<Input> Read(uint8_t b);
  bool Rereading() const { return !replay_.empty(); }
  std::optional<Input> Reread();
  // The wait for the rest of a sequence ran out: a lone Escape is the key
  // Escape, an unfinished sequence is dropped, a paste ends. The bytes held
  // for a key string that did not come are kept to be read again.
  std::optional<Input> TimeOut();
  // Between keys, and not in a paste: nothing to wait for.
  bool AtRest() const { return state_ == State::kGround && !inPaste_; }

  // What the terminal answered to the program's queries since the last take.
  // Answers are read out of the key stream wherever they come, inside a paste
  // too, and are never keys.
  struct Answers {
    bool keyboardFlags = false;     // CSI ? flags u: it speaks the keyboard protocol
    bool deviceAttributes = false;  // CSI ? ... c: the answer every terminal gives
  };
  Answers TakeAnswers() { return std::exchange(answers_, Answers{}); }
  // Drops anything half read, and a paste under way.
  void Clear();

  uint64_t BytesExamined() const { return examined_; }
  // Bytes of an unfinished sequence kept, to match or to read again.
  size_t BytesHeld() const { return pendingLength_ + replay_.size(); }

 private:
  enum class State : uint8_t {
    kGround,
    kUtf8,           // inside a multi-byte character
    kEscape,         // ESC
    kNfEscape,       // in a paste: ESC, intermediate bytes (ESC ( B)
    kCsiStart,       // ESC [
    kLinuxFunction,  // ESC [ [
    kCsiParameters,  // ESC [, then parameter and intermediate bytes
    kMouse,          // ESC [ M and its three raw bytes (the old form of mouse report)
    kSs3Start,       // ESC O
    kSs3Parameters,  // ESC O, then parameter bytes
    kStringStart,    // ESC ] or ESC P: a terminal's report, or Alt with the key
    kString,         // the report's body, up to BEL or ESC backslash
    kStringEscape,   // ESC inside the report
  };
  // A UTF-8 character being put together.
  struct Utf8Char {
    uint8_t length = 0;  // 0: none
    uint8_t have = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    char32_t codePoint = 0;
  };
  // The parameters and final byte of a control sequence, as far as any key
  // needs them: 16 parameter bytes (the keyboard protocol's "57399;129" and
  // the like); a longer sequence is counted, never kept, and is no key.
  struct Sequence {
    // Intermediate bytes, and any parameter byte after them (malformed): no
    // key and no answer.
    bool intermediates = false;
    size_t parameterCount = 0;
    std::array<char, 16> parameters{};
    std::string_view Parameters() const;
  };

  // One byte looked at: the key or event it ends, if any.
  std::optional<Input> Step(uint8_t b);
  void Examine(uint8_t b);
  void Ground(uint8_t b);
  void MatchKeyString(uint8_t b);
  void AfterEscape(uint8_t b);
  void EscapeInPaste(uint8_t b);
  // A byte of a sequence's parameters: collected (or counted), the final
  // byte, or one that broke the sequence off and is read again.
  enum class ByteKind : uint8_t { kCollected, kFinal, kBrokenOff };
  ByteKind Collect(uint8_t b);
  void Csi(uint8_t b);
  void CsiFinal(char final);
  // CSI ? ... final: an answer to a query, or nothing.
  void Answer(char final);
  void Ss3(uint8_t b);
  void ControlString(uint8_t b);
  void Pasted(uint8_t b);
  // A byte from 128 up of typed or pasted text: a character of its own, or
  // the lead of a UTF-8 one.
  void Text(uint8_t b);
  // The next byte of a UTF-8 character; false when it broke the character
  // off and must be read afresh.
  bool Utf8Continue(uint8_t b);
  // A character of typed text (paste 0) or of the paste under way.
  Key TextKey(uint8_t code) const { return Key{code, 0, inPaste_ ? paste_ : uint8_t{0}}; }
  void EndTimedOut();
  // The sequence is over: back to reading keys, or the paste's text, with
  // the key or event it stood for. Inside a paste a sequence is never a key.
  void EndSequence(std::optional<Input> input = std::nullopt);
  // The byte is read again, as the start of what follows.
  void ReadAgain(uint8_t b) { replay_.insert(replay_.begin(), static_cast<char>(b)); }
  // The step gives `input`.
  void Give(const Input& input) { given_ = input; }

  std::vector<KeyString> terminalKeys_;
  bool utf8_;
  // Bytes to look at again before the input: what a sequence broken off
  // left over. Never more than a key string.
  std::string replay_;
  State state_ = State::kGround;
  // The bytes since ESC while a terminal key string may still match.
  std::array<uint8_t, kLongestKeyString> pending_{};
  size_t pendingLength_ = 0;
  bool matchKeyStrings_ = true;
  uint8_t second_ = 0;  // the byte after ESC of a report or SS3
  Utf8Char utf8Char_;
  Sequence sequence_;
  size_t mouseBytes_ = 0;
  // Between the paste marks: every sequence is read as out of it, but gives
  // no key; bytes outside sequences are pasted text.
  bool inPaste_ = false;
  uint8_t paste_ = 0;  // the number of the paste under way or last ended
  std::optional<Input> given_;
  Answers answers_;
  uint64_t examined_ = 0;
};

}  // namespace chvox
