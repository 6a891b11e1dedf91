#pragma once
// The real terminal: raw keyboard, alternate screen, the console's cells drawn
// with ANSI sequences, signals turned into Ctrl-Break, suspend and resume as a
// shell's job. Restores the terminal when closed or destroyed.
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/device.h"

namespace chvox {

class Terminal final : public Device {
 public:
  // Null, with the reason in `error`, when the terminal cannot show the program
  // (unknown size, no ANSI cursor addressing). Started in the background, it
  // waits stopped until the shell brings it to the foreground.
  static std::unique_ptr<Terminal> Open(int inputFd, int outputFd, std::string& error);
  ~Terminal() override;  // closes it, if not closed

  // Restores the terminal, then writes `closingLines` on the normal screen.
  // Takes a bounded time however blocked the output is: what cannot be written
  // by then is dropped.
  void Close(std::string_view closingLines);

  bool KeyPending() override;
  Key ReadKey() override;
  void Present(const Frame& frame) override;
  void ToneOn(uint16_t hertz) override;
  void ToneOff() override;
  void Pause(uint16_t milliseconds) override;
  void Bell() override;
  Date Today() override;

  // The console's rows above its cursor as text for the normal screen after
  // the terminal is restored (the farewell).
  std::string Epilogue(const Console& console) const;

  struct Impl;

 private:
  explicit Terminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace chvox
