#pragma once
// The real terminal: raw keyboard, alternate screen, the console's cells drawn
// with ANSI sequences, signals reported as Ctrl-Break, suspend and resume as a
// shell's job. The program's host on POSIX: restores the terminal when closed
// or destroyed.
#include <memory>
#include <string>
#include <string_view>

#include "console/device.h"
#include "console/host.h"

namespace chvox {

class Terminal final : public Device, public Host {
 public:
  // Null, with the reason in `error`, when the terminal cannot show the program
  // (unknown size, no ANSI cursor addressing). Started in the background, it
  // waits stopped until the shell brings it to the foreground.
  static std::unique_ptr<Terminal> Open(int inputFd, int outputFd, std::string& error);
  ~Terminal() override;  // closes it, if not closed

  Device& device() override { return *this; }
  // The rows as the renderer draws them for the normal screen: coloured as
  // the terminal takes colours, each line ending in its own colours.
  std::string Epilogue(const Frame& frame) const override;
  // Restores the terminal, then writes `closingLines` on the normal screen.
  // Takes a bounded time however blocked the output is: what cannot be written
  // by then is dropped.
  void Close(std::string_view closingLines) override;

  Waiting KeyPending() override;
  KeyRead ReadKey() override;
  Outcome Present(const Frame& frame) override;
  Outcome ToneOn(uint16_t hertz) override;
  Outcome ToneOff() override;
  Outcome Pause(uint16_t milliseconds) override;
  Outcome Bell() override;
  Date Today() override;

  struct Impl;

 private:
  explicit Terminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace chvox
