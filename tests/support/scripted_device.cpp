/*
 * Plays a queue of steps to the program under test and records what it does. The scripting methods
 * append steps; KeyPending, ReadKey, Present and Record first go through Broken, which runs the
 * looks at the head of the queue and takes a break found there. A break once taken stays in force,
 * so later calls report it and leave the queue and the records alone.
 */
#include "support/scripted_device.h"

#include <stdexcept>
#include <utility>

namespace chvox {

ScriptedDevice& ScriptedDevice::Press(Key key) {
  keys_.push_back({{Outcome::kDone, key}, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::Mouse(const MouseEvent& event) {
  keys_.push_back({{Outcome::kDone, event}, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::ChangeOnDisk(std::function<void()> write) {
  keys_.push_back({{Outcome::kDone, FileChange{}}, std::move(write)});
  return *this;
}

ScriptedDevice& ScriptedDevice::Look(std::function<void()> look) {
  keys_.push_back({{}, std::move(look), true});
  return *this;
}

void ScriptedDevice::Looks() {
  while (!keys_.empty() && keys_.front().look) {
    // Moved out and popped before the call, so the look sees the queue without itself and may add
    // steps to it.
    const std::function<void()> look = std::move(keys_.front().action);
    keys_.pop_front();
    look();
  }
}

ScriptedDevice& ScriptedDevice::Type(std::string_view text) {
  for (char c : text) Press(Key{static_cast<uint8_t>(c), 0});
  return *this;
}

ScriptedDevice& ScriptedDevice::Paste(std::string_view text) {
  // Paste numbers run from 1 to 255 and then start at 1 again (255 % 255 + 1), so no paste is
  // numbered 0.
  paste_ = static_cast<uint8_t>(paste_ % 255 + 1);
  for (char c : text) Press(Key{static_cast<uint8_t>(c), 0, paste_});
  return *this;
}

ScriptedDevice& ScriptedDevice::Break() {
  keys_.push_back({{Outcome::kBreak}, {}});
  return *this;
}

bool ScriptedDevice::Broken() {
  if (!broken_) Looks();
  if (!broken_ && !keys_.empty() && keys_.front().read.outcome == Outcome::kBreak) {
    keys_.pop_front();
    broken_ = true;
  }
  return broken_;
}

Waiting ScriptedDevice::KeyPending() {
  if (Broken()) return Waiting::kBreak;
  return keys_.empty() ? Waiting::kNothing : Waiting::kKey;
}

KeyRead ScriptedDevice::ReadKey() {
  if (Broken()) return {Outcome::kBreak};
  if (keys_.empty()) {
    // The first 10000 reads past the end get Escape; the next one throws, so a stuck program fails
    // instead of hanging.
    if (++exhaustedReads_ > kMaxExhaustedReads) throw std::runtime_error("scripted device: program never ends");
    return {Outcome::kDone, keys::kEscape};
  }
  Step step = std::move(keys_.front());
  keys_.pop_front();
  if (step.action) step.action();
  return step.read;
}

Outcome ScriptedDevice::Present(const Frame&) {
  if (Broken()) return Outcome::kBreak;
  ++presents_;
  return Outcome::kDone;
}

Outcome ScriptedDevice::Record(Event event) {
  if (Broken()) return Outcome::kBreak;
  events_.push_back(event);
  return Outcome::kDone;
}

std::string ScriptedDevice::Epilogue(const Frame& frame) const {
  std::string out;
  for (int row = 1; row < frame.row; ++row) {
    std::string line;
    for (int column = 1; column <= kColumns; ++column)
      line += static_cast<char>(frame.cells[CellIndex(column, row)].ch);
    // A blank row gives npos + 1, which is 0, and leaves just the line break.
    out += line.substr(0, line.find_last_not_of(' ') + 1);
    out += '\n';
  }
  return out;
}

int ScriptedDevice::BeepCount() const {
  int count = 0;
  // Looks at three events in a row from each start. Adding 2 to i, rather than taking 2 from the
  // unsigned size, keeps a list of 0 or 1 events from wrapping.
  for (size_t i = 0; i + 2 < events_.size(); ++i) {
    if (events_[i] == Event{EventKind::ToneOn, 1000} && events_[i + 1] == Event{EventKind::Pause, 200} &&
        events_[i + 2] == Event{EventKind::ToneOff, 0})
      ++count;
  }
  return count;
}

}  // namespace chvox
