#pragma once
// The far side of the progressive keyboard protocol, as a terminal that
// speaks it (kitty, foot, WezTerm ...): it answers the flags query before the
// device attributes that follow it, keeps a stack of flags for each screen
// (the alternate screen's empty each time it is entered), and while the
// screen showing has the disambiguate flag, sends Escape and Alt or Ctrl with
// a key in the protocol's forms. libvterm shows the picture and answers the
// rest.
#include <vterm.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chvox::e2e {

class Screen;

class KeyboardPeer {
 public:
  // Feeds `bytes` to `screen`, acting on each of the protocol's requests where
  // it stands among them; returns what the terminal sends back, in order.
  std::string Feed(std::string_view bytes, Screen& screen);

  // The key as the protocol sends it, where the flag is on and the key is one
  // it changes; null: the terminal's usual bytes.
  std::optional<std::string> Encode(VTermKey key, VTermModifier modifiers, const Screen& screen) const;
  std::optional<std::string> Encode(char32_t c, VTermModifier modifiers, const Screen& screen) const;

  int Pushes() const { return pushes_; }
  int Pops() const { return pops_; }
  // The flags pushed on the alternate screen now, and when it was last left
  // (-1: never left).
  size_t AlternateDepth() const { return stacks_[1].size(); }
  int DepthWhenLeft() const { return depthWhenLeft_; }

 private:
  void Act(std::string_view parameters, std::string& replies, bool alternate);
  bool Disambiguating(const Screen& screen) const;

  enum class State : uint8_t { Ground, Escape, Csi };
  State state_ = State::Ground;
  std::string parameters_;
  std::array<std::vector<int>, 2> stacks_;  // main, alternate
  int pushes_ = 0;
  int pops_ = 0;
  int depthWhenLeft_ = -1;
};

}  // namespace chvox::e2e
