#pragma once
// The real terminal as the program's host: the ANSI session over the POSIX
// tty, with what the terminfo entry and the environment say of the terminal.
// Restores the terminal when closed or destroyed.
#include <memory>
#include <string>
#include <string_view>

#include "console/ansi/ansi_session.h"
#include "console/device.h"
#include "console/file_watch.h"
#include "console/host.h"
#include "console/terminal/tty.h"

namespace chvox {

class Terminal final : public Host {
 public:
  // Null, with the reason in `error`, when the terminal cannot show the program
  // (unknown size, no ANSI cursor addressing). Started in the background, it
  // waits stopped until the shell brings it to the foreground. Its waits for
  // input also end on news from `watch`, if any, which outlives it.
  static std::unique_ptr<Terminal> Open(int inputFd, int outputFd, FileWatch* watch, std::string& error);
  ~Terminal() override;  // closes it, if not closed
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Device& device() override { return *session_; }
  // The rows as the renderer draws them for the normal screen: coloured as
  // the terminal takes colours, each line ending in its own colours.
  std::string Epilogue(const Frame& frame) const override { return session_->Epilogue(frame); }
  // Restores the terminal, then writes `closingLines` on the normal screen.
  // Takes a bounded time however blocked the output is: what cannot be written
  // by then is dropped.
  void Close(std::string_view closingLines) override { tty_->Close(closingLines); }

 private:
  Terminal(std::unique_ptr<Tty> tty, std::unique_ptr<AnsiSession> session);

  std::unique_ptr<Tty> tty_;
  std::unique_ptr<AnsiSession> session_;
};

}  // namespace chvox
