/*
 * Requests are picked out of the program's output one byte at a time, with the parser state kept
 * between calls, so a request split over two reads is still recognised. The screen gets the same
 * bytes in pieces, each cut just after a request, so that every request acts on the screen showing
 * at that point. Key encoding then reads the top of the stack those requests built.
 */
#include "keyboard_peer.h"

#include "harness.h"

namespace chvox::e2e {
namespace {

constexpr int kDisambiguate = 1;
// A 33rd parameter byte ends the sequence unrecognised, which bounds the buffer on junk input.
constexpr size_t kLongestRequest = 32;

}  // namespace

std::string KeyboardPeer::Feed(std::string_view bytes, Screen& screen) {
  std::string replies;
  size_t fed = 0;
  // Up to and including `end`, then what libvterm answered; the alternate
  // screen's stack starts empty each time it is entered.
  const auto feedTo = [&](size_t end) {
    const bool wasAlternate = screen.AltScreen();
    screen.Feed(bytes.substr(fed, end - fed));
    fed = end;
    // Leaving does not clear the stack, so its size here is what the program left pushed.
    if (wasAlternate && !screen.AltScreen()) depthWhenLeft_ = static_cast<int>(stacks_[1].size());
    if (!wasAlternate && screen.AltScreen()) stacks_[1].clear();
    replies += screen.TakeReplies();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    switch (state_) {
      case State::Ground:
        if (c == '\x1b') state_ = State::Escape;
        break;
      case State::Escape:
        state_ = c == '[' ? State::Csi : c == '\x1b' ? State::Escape : State::Ground;
        parameters_.clear();
        break;
      case State::Csi:
        if (c >= 0x30 && c <= 0x3F && parameters_.size() < kLongestRequest) {
          parameters_ += c;
          break;
        }
        state_ = c == '\x1b' ? State::Escape : State::Ground;
        // A bare CSI u, or one starting with a digit, is no request.
        if (c != 'u' || parameters_.empty() || std::string_view("?><=").find(parameters_[0]) == std::string::npos)
          break;
        // For "\x1b[?u\x1b[c" this feeds four bytes, Act adds "\x1b[?0u" on an empty stack, and
        // the last feedTo adds the device attributes after it.
        feedTo(i + 1);
        Act(parameters_, replies, screen.AltScreen());
        break;
    }
  }
  feedTo(bytes.size());
  return replies;
}

void KeyboardPeer::Act(std::string_view parameters, std::string& replies, bool alternate) {
  std::vector<int>& stack = stacks_[alternate ? 1 : 0];
  const std::string number(parameters.substr(1));
  switch (parameters[0]) {
    case '?':
      replies += "\x1b[?" + std::to_string(stack.empty() ? 0 : stack.back()) + "u";
      break;
    case '>':
      stack.push_back(number.empty() ? 0 : std::stoi(number));
      ++pushes_;
      break;
    case '<':
      for (int n = number.empty() ? 1 : std::stoi(number); n > 0 && !stack.empty(); --n) stack.pop_back();
      // Counts requests, not entries removed, so a pop on an empty stack counts too.
      ++pops_;
      break;
    default:
      break;
  }
}

bool KeyboardPeer::Disambiguating(const Screen& screen) const {
  const std::vector<int>& stack = stacks_[screen.AltScreen() ? 1 : 0];
  return !stack.empty() && (stack.back() & kDisambiguate) != 0;
}

std::optional<std::string> KeyboardPeer::Encode(VTermKey key, VTermModifier modifiers, const Screen& screen) const {
  if (!Disambiguating(screen) || key != VTERM_KEY_ESCAPE) return std::nullopt;
  return modifiers == VTERM_MOD_NONE ? "\x1b[27u" : "\x1b[27;" + std::to_string(1 + modifiers) + "u";
}

std::optional<std::string> KeyboardPeer::Encode(char32_t c, VTermModifier modifiers, const Screen& screen) const {
  // Only Alt and Ctrl change a text key; the protocol's modifiers are libvterm's bits.
  if (!Disambiguating(screen) || (modifiers & (VTERM_MOD_ALT | VTERM_MOD_CTRL)) == 0) return std::nullopt;
  return "\x1b[" + std::to_string(static_cast<uint32_t>(c)) + ";" + std::to_string(1 + modifiers) + "u";
}

}  // namespace chvox::e2e
