#pragma once
// The console on an ANSI terminal: the renderer draws the frames, the key
// decoder reads the keys and the keyboard protocol is negotiated, all over a
// byte channel. The platform's tty behind the channel keeps the modes, the
// signals and the job control, and calls back to give the terminal back
// (AwaitAnswers, TakeRestore), take it again (Enter) or draw anew (Redraw).
// As a device, it reports a break as its result; once it has seen one it
// reads and writes nothing more.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ansi/byte_channel.h"
#include "console/ansi/key_decoder.h"
#include "console/ansi/keyboard_negotiation.h"
#include "console/ansi/renderer.h"
#include "console/ansi/terminal_capabilities.h"
#include "console/device.h"

namespace chvox {

// The terminal's own strings for entering the program's screen, putting its
// modes back and leaving it; the session adds its own modes to them.
struct ScreenModes {
  std::string enter;    // the program's screen and its modes
  std::string restore;  // the terminal's modes as they were
  std::string exit;     // back to the screen the program found
  // xterm's metaSendsEscape, saved and switched on, and put back: Alt with a
  // key as ESC and the key, not the key with its eighth bit set.
  bool altAsEscape = false;
  // The mouse's presses reported in xterm's SGR form (modes 1000 and 1006),
  // switched on with the program's screen and off with every restore.
  bool mouse = false;
};

class AnsiSession final : public Device {
 public:
  using Clock = SessionClock;

  // Long enough for the rest of a key's sequence over a slow link, short
  // enough that a lone Escape feels immediate.
  static constexpr auto kEscapeWait = std::chrono::milliseconds(75);

  AnsiSession(ByteChannel& channel, const TerminalCapabilities& capabilities, std::vector<KeyString> keys,
              ScreenModes modes);

  Waiting KeyPending() override;
  KeyRead ReadKey() override;
  Outcome Present(const Frame& frame) override;
  Outcome ToneOn(uint16_t hertz) override;
  Outcome ToneOff() override;
  Outcome Pause(uint16_t milliseconds) override;
  Outcome Bell() override;
  Date Today() override { return channel_.Today(); }

  // The terminal is the program's (at start, after a stop): its screen
  // entered, the queries asked, everything drawn. `leaveFirst`: the
  // program's screen may still be on, and is left first.
  void Enter(bool leaveFirst);
  // Before the terminal is given back: the answers still on their way are
  // read out, until they are in or kAnswerWait after the queries at most,
  // then what input is left is discarded.
  void AwaitAnswers();
  // What puts the terminal back as it was: the flag pushed is popped before
  // the program's screen is left.
  std::string Restore() const;
  // The restore, to be written now.
  std::string TakeRestore();
  // From scratch, at the window's size now: the renderer forgets what it
  // believes the terminal shows.
  void Redraw();
  // News from the platform that the file the program edits changed on disk:
  // read as a FileChange once the keys typed before it are read.
  void FileChanged() { fileChanged_ = true; }
  // A break seen by the tty (a signal, a terminal it cannot take back).
  void SeeBreak() { broken_ = true; }
  bool Broken() const { return broken_; }
  // The frame's rows above its cursor for the normal screen (the farewell).
  std::string Epilogue(const Frame& frame) const { return renderer_.Epilogue(frame); }

 private:
  // Writes, acting on the platform's events while the output waits. A redraw
  // on the way (a resume, a resize) makes the rest of `bytes` moot.
  void Write(std::string_view bytes);
  void ActOnEvents();
  // Waits for input, an event or `deadline`, whichever comes first; what was
  // typed lands in the decoder. `busy`: the program is in a pause, not
  // reading keys.
  void Wait(std::optional<Clock::time_point> deadline, bool busy = false);
  void Decode(std::string_view bytes, bool busy);
  // The next key for the program, once the session took its own.
  bool NextKey();
  bool TakeSessionKey(const Input& input);
  // Answers read out of the key stream: a yes pushes the flag, once a take.
  void ActOnAnswers();
  bool TakeAnswers() { return negotiation_.Answered(decoder_.TakeAnswers()); }
  // What a call of the device reports: the break, once the type-ahead is
  // dropped, or done.
  Outcome Reported();
  void UpdateRestore() { channel_.SetRestore(Restore()); }

  ByteChannel& channel_;
  ScreenModes modes_;
  std::string setup_;
  int columns_;
  int rows_;
  Renderer renderer_;
  KeyDecoder decoder_;
  KeyboardNegotiation negotiation_;
  Clock::time_point escapeDeadline_{};
  std::optional<Input> next_;
  // The last frame, for a redraw.
  Cells lastCells_{};
  uint8_t lastColumn_ = 1;
  uint8_t lastRow_ = 1;
  bool presented_ = false;
  uint64_t redraws_ = 0;
  bool broken_ = false;
  bool fileChanged_ = false;
};

}  // namespace chvox
