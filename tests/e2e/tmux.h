#pragma once
// A tmux server of our own on a private socket, for runs in a real terminal
// multiplexer; its pane read back as a terminal shows it.
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "e2e_support.h"

namespace chvox::e2e {

// Killed at the end.
class Tmux {
 public:
  explicit Tmux(const ScratchDirectory& dir)
      : socket_("chvox-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter_)),
        config_(dir / "tmux.conf") {
    WriteFile(config_, Text("set -g default-terminal tmux-256color\n"
                            "set -g remain-on-exit on\n"
                            "set -g status off\n"));
  }
  ~Tmux() { Run("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  static bool Installed() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // tmux with our socket and configuration; its output, and its status in `status`.
  std::string Run(const std::string& arguments, int* status = nullptr) const {
    const std::string command =
        "env LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f " + config_.string() + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) return out;
    std::array<char, 4096> chunk{};
    while (const size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    const int raw = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
  }

  // The pane as a terminal shows it, colours included.
  void Capture(Screen& screen) const {
    std::string text = Run("capture-pane -p -e -N -t e2e");
    std::string feed;
    for (char c : text) feed += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (feed.ends_with("\r\n")) feed.resize(feed.size() - 2);
    screen.Feed("\x1b[H\x1b[2J\x1b[0m");
    screen.Feed(feed);
  }

  // Polls the pane until `condition` holds or the deadline passes.
  bool WaitUntil(Screen& screen, const std::function<bool(const Screen&)>& condition) const {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    for (;;) {
      Capture(screen);
      if (condition(screen)) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

 private:
  static Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }
  static inline std::atomic<int> counter_{0};
  std::string socket_;
  std::filesystem::path config_;
};

}  // namespace chvox::e2e
