#pragma once
// A program on a pseudo-terminal with nothing in between: the timing loop only
// reads and counts bytes, so the figures hold no emulator work of the
// benchmark's own (the end-to-end harness feeds every chunk to libvterm).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace chvox::bench {

class BarePty {
 public:
  // 80 x 25, TERM=xterm-256color, UTF-8 locale, run in `directory`.
  BarePty(const std::string& program, const std::filesystem::path& directory);
  ~BarePty();  // kills the program if it still runs
  BarePty(const BarePty&) = delete;
  BarePty& operator=(const BarePty&) = delete;

  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return output_; }

  // Reads until `count` bytes arrived in all; false at the deadline or when
  // the program closed the terminal first.
  bool ReadAtLeast(size_t count, std::chrono::milliseconds timeout);
  // Reads until nothing arrived for `quiet`.
  void ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
  void Send(std::string_view bytes);
  // Sends `key`, reads to the end and reaps the program; its exit status.
  // The answer to chvoxcfg's device attributes query goes first, as a
  // terminal's would have come long before, so that a run shorter than a
  // second does not wait for it at its end; other programs take it as their
  // key.
  int Finish(std::string_view key, std::chrono::milliseconds timeout);

 private:
  // One read; false when nothing came within `timeoutMs` or the terminal closed.
  bool ReadOnce(int timeoutMs);

  pid_t pid_ = -1;
  int master_ = -1;
  bool open_ = true;
  bool reaped_ = false;
  std::string output_;
};

}  // namespace chvox::bench
