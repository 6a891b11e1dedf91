#pragma once
// A scripted session through the menu and every screen, run on the scripted
// device with the real renderer drawing each frame into a string, as the
// terminal would before writing it out.
#include <cstddef>
#include <vector>

#include "console/ansi/renderer.h"
#include "console/device.h"
#include "support/scripted_device.h"

namespace chvox::bench {

// `rounds` visits of all four screens, each round editing and moving through
// every item and leaving the settings as it found them; then Escape on the
// menu. No key beeps: a field is never typed full or erased past empty.
std::vector<Key> SessionKeys(int rounds);

// What the terminal tells the renderer on an xterm-256color terminal.
TerminalCapabilities XtermCapabilities();

class RenderingDevice final : public Device {
 public:
  explicit RenderingDevice(const std::vector<Key>& keys);

  // Keys come one at a time, as typed: each finds the frame of the one before
  // drawn, so every key is rendered.
  Waiting KeyPending() override { return Waiting::kNothing; }
  KeyRead ReadKey() override { return keys_.ReadKey(); }
  Outcome Present(const Frame& frame) override;
  Outcome ToneOn(uint16_t hertz) override { return keys_.ToneOn(hertz); }
  Outcome ToneOff() override { return keys_.ToneOff(); }
  Outcome Pause(uint16_t milliseconds) override { return keys_.Pause(milliseconds); }
  Outcome Bell() override { return keys_.Bell(); }
  Date Today() override { return keys_.Today(); }

  size_t BytesRendered() const { return bytes_; }
  int Presents() const { return keys_.PresentCount(); }
  int Beeps() const { return keys_.BeepCount(); }
  // A script that fits the screens ends with the program: no key left over,
  // none asked for after the last.
  bool EndedWithScript() const { return keys_.KeysLeft() == 0 && keys_.ExhaustedReads() == 0; }

 private:
  ScriptedDevice keys_;
  Renderer renderer_;
  std::string out_;
  size_t bytes_ = 0;
};

// The program's run without its settings file: first-run settings, the menu
// until Escape.
void RunSession(Device& device);

// One full 80 x 25 coloured screen, the floor programs' picture.
Cells FloorCells();

}  // namespace chvox::bench
