#pragma once
// A device for tests, fuzzing and benchmarks: keys come from a queue, tones and
// pauses are recorded instead of played, and the date is fixed. It is a host
// too: the closing lines it is given back with are kept for the test to read.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"
#include "console/host.h"
#include "console/keys.h"

namespace chvox {

class ScriptedDevice final : public Device, public Host {
 public:
  enum class EventKind { ToneOn, ToneOff, Pause, Bell };
  struct Event {
    EventKind kind;
    uint16_t value = 0;
    bool operator==(const Event&) const = default;
  };

  explicit ScriptedDevice(Date today = Date{2026, 12, 22, 2}) : today_(today) {}

  ScriptedDevice& Press(Key key);
  // The mouse, as a terminal that reports it gives it: a left click on the
  // cell, and any event.
  ScriptedDevice& Click(int column, int row) {
    return Mouse(MouseEvent{MouseEvent::Button::kLeft, 0, static_cast<uint16_t>(column), static_cast<uint16_t>(row)});
  }
  ScriptedDevice& Mouse(const MouseEvent& event);
  // A change on disk, as a host's watch reports it: when the program reads
  // that far, `write` (another program's change, if the test has one) runs
  // first, then the news comes in a key's place.
  ScriptedDevice& ChangeOnDisk(std::function<void()> write = {});
  // A look at the program between two reads: `look` runs when the program
  // reads that far, with all it drew before on its console, and no read
  // gives anything for it. A look the program never reaches stays among the
  // keys left.
  ScriptedDevice& Look(std::function<void()> look);
  ScriptedDevice& Type(std::string_view text);
  // As the key decoder delivers a paste: each byte of `text` (code page 437,
  // no controls) marked with the number of a new paste.
  ScriptedDevice& Paste(std::string_view text);
  // Ctrl-Break in the keys' place, as a terminal reports the key or a signal:
  // once the keys before it are read, every call reports it and records
  // nothing.
  ScriptedDevice& Break();
  void SetToday(Date today) { today_ = today; }

  Waiting KeyPending() override;
  // An exhausted script answers Escape, which leaves every screen and the menu;
  // a program that keeps reading after that many Escapes is stuck.
  KeyRead ReadKey() override;
  Outcome Present(const Frame& frame) override;
  Outcome ToneOn(uint16_t hertz) override { return Record({EventKind::ToneOn, hertz}); }
  Outcome ToneOff() override { return Record({EventKind::ToneOff, 0}); }
  Outcome Pause(uint16_t milliseconds) override { return Record({EventKind::Pause, milliseconds}); }
  Outcome Bell() override { return Record({EventKind::Bell, 0}); }
  Date Today() override { return today_; }

  // As a host: the rows above the cursor as plain text, each trimmed and
  // ending in a line break; Close keeps what it is given.
  Device& device() override { return *this; }
  std::string Epilogue(const Frame& frame) const override;
  void Close(std::string_view closingLines) override { closingLines_ = std::string(closingLines); }
  // What the host was closed with; nothing while it is open.
  const std::optional<std::string>& ClosingLines() const { return closingLines_; }

  const std::vector<Event>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  // Number of complete beeps (tone on, 200 ms, tone off) recorded so far.
  int BeepCount() const;
  int PresentCount() const { return presents_; }
  size_t KeysLeft() const { return keys_.size(); }
  int ExhaustedReads() const { return exhaustedReads_; }

  static constexpr int kMaxExhaustedReads = 10000;

 private:
  // Whether the break was reached: a break at the head of the keys is taken.
  bool Broken();
  Outcome Record(Event event);

  // A read's result, with what runs as it is reached; a look gives none.
  struct Step {
    KeyRead read;
    std::function<void()> action;
    bool look = false;
  };
  // Runs the looks at the head of the script.
  void Looks();

  std::deque<Step> keys_;
  bool broken_ = false;
  std::optional<std::string> closingLines_;
  std::vector<Event> events_;
  Date today_;
  int presents_ = 0;
  int exhaustedReads_ = 0;
  uint8_t paste_ = 0;
};

}  // namespace chvox
