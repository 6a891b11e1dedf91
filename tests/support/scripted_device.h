#pragma once
// A device for tests, fuzzing and benchmarks: keys come from a queue, tones and
// pauses are recorded instead of played, and the date is fixed.
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/device.h"
#include "console/keys.h"

namespace chvox {

class ScriptedDevice final : public Device {
 public:
  enum class EventKind { ToneOn, ToneOff, Pause, Bell };
  struct Event {
    EventKind kind;
    uint16_t value = 0;
    bool operator==(const Event&) const = default;
  };

  explicit ScriptedDevice(Date today = Date{2026, 12, 22, 2}) : today_(today) {}

  ScriptedDevice& Press(Key key);
  ScriptedDevice& Type(std::string_view text);
  // As the key decoder delivers a paste: each byte of `text` (code page 437,
  // no controls) marked with the number of a new paste.
  ScriptedDevice& Paste(std::string_view text);
  void SetToday(Date today) { today_ = today; }

  bool KeyPending() override { return !keys_.empty(); }
  // An exhausted script answers Escape, which leaves every screen and the menu;
  // a program that keeps reading after that many Escapes is stuck.
  Key ReadKey() override;
  void Present(const Frame& frame) override;
  void ToneOn(uint16_t hertz) override { events_.push_back({EventKind::ToneOn, hertz}); }
  void ToneOff() override { events_.push_back({EventKind::ToneOff, 0}); }
  void Pause(uint16_t milliseconds) override { events_.push_back({EventKind::Pause, milliseconds}); }
  void Bell() override { events_.push_back({EventKind::Bell, 0}); }
  Date Today() override { return today_; }

  const std::vector<Event>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  // Number of complete beeps (tone on, 200 ms, tone off) recorded so far.
  int BeepCount() const;
  int PresentCount() const { return presents_; }
  size_t KeysLeft() const { return keys_.size(); }
  int ExhaustedReads() const { return exhaustedReads_; }

  static constexpr int kMaxExhaustedReads = 10000;

 private:
  std::deque<Key> keys_;
  std::vector<Event> events_;
  Date today_;
  int presents_ = 0;
  int exhaustedReads_ = 0;
  uint8_t paste_ = 0;
};

}  // namespace chvox
