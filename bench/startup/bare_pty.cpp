/*
 * Runs a program on a pseudo-terminal and gathers what it writes in output_. The constructor forks
 * and execs; the reading methods and Finish all take bytes through ReadOnce, which polls, appends
 * what came and clears open_ once the other side has closed. Finish sends the last key, drains the
 * output and reaps the child, setting reaped_ so that the destructor neither kills nor waits
 * again; it has to be the last call.
 */
#include "startup/bare_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace chvox::bench {
namespace {

// LINES and COLUMNS are dropped because curses programs would take them over the terminal's own
// size; the other three are replaced below.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text{*entry};
    if (text.starts_with("TERM=") || text.starts_with("LANG=") || text.starts_with("LC_ALL=") ||
        text.starts_with("LINES=") || text.starts_with("COLUMNS="))
      continue;
    env.emplace_back(text);
  }
  env.emplace_back("TERM=xterm-256color");
  env.emplace_back("LANG=C.UTF-8");
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// Rounded down and never below 0, since poll takes a negative timeout as no limit: 1.7 ms left
// gives 1, a passed deadline 0.
int Remaining(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

BarePty::BarePty(const std::string& program, const std::filesystem::path& directory) {
  // Everything the child needs is made before the fork: after it, only exec.
  const std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  // The pointers lead into the strings of env, so env must stay alive and unchanged until execve.
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const std::string dir = directory.string();
  std::array<char*, 2> argv{const_cast<char*>(program.c_str()), nullptr};
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // _exit skips the exit handlers and stdio buffers copied from the parent; 126 or 127 then
    // comes back through Finish.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

BarePty::~BarePty() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

bool BarePty::ReadOnce(int timeoutMs) {
  if (!open_) return false;
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return false;
  std::array<char, 65536> chunk;
  const ssize_t n = read(master_, chunk.data(), chunk.size());
  if (n > 0) {
    output_.append(chunk.data(), static_cast<size_t>(n));
    return true;
  }
  // EAGAIN and EINTR leave the terminal open, so a later call can read again.
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) open_ = false;  // EIO: the program's side closed
  return false;
}

bool BarePty::ReadAtLeast(size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (output_.size() < count) {
    if (!open_ || std::chrono::steady_clock::now() >= deadline) return false;
    ReadOnce(Remaining(deadline));
  }
  return true;
}

void BarePty::ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline && ReadOnce(static_cast<int>(quiet.count()))) {
  }
}

void BarePty::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    }
  }
}

int BarePty::Finish(std::string_view key, std::chrono::milliseconds timeout) {
  Send("\x1b[?1;2c");
  Send(key);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (open_ && std::chrono::steady_clock::now() < deadline) ReadOnce(Remaining(deadline));
  // waitpid below has no time limit, so a program still holding the terminal at the deadline is
  // killed first; ended by a signal, it gives -1.
  if (open_) kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace chvox::bench
