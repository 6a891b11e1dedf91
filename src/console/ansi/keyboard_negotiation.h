#pragma once
// The progressive keyboard protocol as the session asks for it: a round of
// queries with every take of the terminal, the answers read out of the key
// stream, the disambiguate flag pushed once on a yes and popped with every
// restore. With the flag, Escape, Alt and Ctrl with a key come as sequences
// of their own, so a lone Escape needs no wait. Pure: it keeps the state and
// the strings; the session writes them.
#include <chrono>
#include <string_view>

#include "console/ansi/key_decoder.h"

namespace chvox {

class KeyboardNegotiation {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether the terminal speaks the protocol: its flags, fenced by the
  // primary device attributes, which every terminal answers. The answers come
  // with the keys; only giving the terminal back before they came waits for
  // them.
  static constexpr std::string_view kQueries = "\x1b[?u\x1b[c";
  // The flag, on the program's screen only (each screen has its own stack).
  static constexpr std::string_view kPush = "\x1b[>1u";
  static constexpr std::string_view kPop = "\x1b[<u";
  // How long after a round of queries was sent giving the terminal back still
  // waits for their answers, which would otherwise reach the shell as a
  // command: long enough for a slow link (a terminal on this machine answers
  // in well under a millisecond, one across the world in a few hundred); a
  // run longer than this never waits at its end, and a terminal that answers
  // nothing costs a short run this at most.
  static constexpr auto kAnswerWait = std::chrono::seconds(1);

  // A round of queries is on its way out.
  void Asking() {
    outstanding_ = true;
    sent_ = {};
  }
  // Its write ended now: the answers' wait runs from here. Until then, long past.
  void Sent(Clock::time_point now) { sent_ = now; }
  // What the terminal answered: the fence ends the round; true when the flag
  // is to be pushed now (a yes, and nothing pushed yet).
  bool Answered(const KeyDecoder::Answers& answers) {
    if (answers.deviceAttributes) outstanding_ = false;
    return answers.keyboardFlags && !pushed_;
  }
  void Pushed() { pushed_ = true; }
  // What a restore pops; once a restore is written, nothing is pushed (the
  // next take asks again).
  std::string_view Pop() const { return pushed_ ? kPop : std::string_view(); }
  void Popped() { pushed_ = false; }

  bool Outstanding() const { return outstanding_; }
  Clock::time_point AnswersDue() const { return sent_ + kAnswerWait; }

 private:
  bool outstanding_ = false;
  Clock::time_point sent_{};
  bool pushed_ = false;
};

}  // namespace chvox
