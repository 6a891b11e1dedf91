#include "support/scripted_device.h"

#include <stdexcept>

namespace chvox {

ScriptedDevice& ScriptedDevice::Press(Key key) {
  keys_.push_back(key);
  return *this;
}

ScriptedDevice& ScriptedDevice::Type(std::string_view text) {
  for (char c : text) keys_.push_back(Key{static_cast<uint8_t>(c), 0});
  return *this;
}

ScriptedDevice& ScriptedDevice::Paste(std::string_view text) {
  paste_ = static_cast<uint8_t>(paste_ % 255 + 1);
  for (char c : text) keys_.push_back(Key{static_cast<uint8_t>(c), 0, paste_});
  return *this;
}

Key ScriptedDevice::ReadKey() {
  if (keys_.empty()) {
    if (++exhaustedReads_ > kMaxExhaustedReads) throw std::runtime_error("scripted device: program never ends");
    return keys::kEscape;
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void ScriptedDevice::Present(const Frame&) { ++presents_; }

int ScriptedDevice::BeepCount() const {
  int count = 0;
  for (size_t i = 0; i + 2 < events_.size(); ++i) {
    if (events_[i] == Event{EventKind::ToneOn, 1000} && events_[i + 1] == Event{EventKind::Pause, 200} &&
        events_[i + 2] == Event{EventKind::ToneOff, 0})
      ++count;
  }
  return count;
}

}  // namespace chvox
