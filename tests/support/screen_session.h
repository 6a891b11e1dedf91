#pragma once
// One settings screen run on the scripted device over first-run settings.
#include <gtest/gtest.h>

#include <vector>

#include "screens/state.h"
#include "settings/store/settings_record.h"
#include "support/scripted_device.h"

namespace chvox::test {

inline Key Char(char c) { return Key{static_cast<uint8_t>(c), 0}; }

template <void (*Screen)(State&)>
struct ScreenSession {
  ScriptedDevice device;
  State state{device};
  ScreenSession() { ApplyFirstRunDefaults(state.settings); }

  // Runs the screen on the keys and a closing Escape, which must end it.
  void Run(const std::vector<Key>& keys) {
    for (const Key& key : keys) device.Press(key);
    device.Press(keys::kEscape);
    Screen(state);
    EXPECT_EQ(device.KeysLeft(), 0u);
    EXPECT_EQ(device.ExhaustedReads(), 0);
  }
  const Console& console() const { return state.console; }
};

}  // namespace chvox::test
