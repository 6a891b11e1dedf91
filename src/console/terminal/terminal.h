#pragma once
// The real terminal: raw keyboard, alternate screen, the console's cells drawn
// with ANSI sequences, signals turned into Ctrl-Break. Restores the terminal
// when destroyed.
#include <memory>
#include <string>

#include "console/console.h"
#include "console/device.h"

namespace chvox {

class Terminal final : public Device {
 public:
  // Null, with the reason in `error`, when the terminal cannot show the program
  // (unknown size, no cursor addressing).
  static std::unique_ptr<Terminal> Open(int inputFd, int outputFd, std::string& error);
  ~Terminal() override;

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
