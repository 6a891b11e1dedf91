/*
 * One poll loop carries the traffic between a test and the child it forks onto a pseudo-terminal.
 * PollOnce reads the child's output, feeds it to the screen, queues the terminal's answers as
 * input, writes what is queued, collects standard error and notices the end of the process. The
 * waiting methods repeat it until a condition or a deadline, and the sending methods queue bytes
 * and repeat it until they are gone. There is no background thread, so the screen, the output and
 * the exit status change only while a Session method pumps. Screen turns libvterm's cells into
 * text and DOS colours for the tests to compare.
 */
#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "console/palette.h"
#include "text/utf8.h"

extern char** environ;

namespace chvox::e2e {
namespace {

// Reads errno, so call it straight after the failing call, before anything else can overwrite it.
[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

using Clock = std::chrono::steady_clock;

// Rounds up, so 0 means the deadline has passed: 0.3 ms left gives 1, where rounding down would
// end a wait early. The cap of 60000 keeps the value within an int; callers loop, so a longer wait
// just takes more rounds.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// The environment the program starts with: ours, with the terminal's own
// variables replaced and the size variables removed (they would override the
// real window size), and no COLORTERM of the terminal the tests run in.
std::vector<std::string> ChildEnvironment(const LaunchOptions& options) {
  std::vector<std::string> replaced{"TERM=", "LANG=", "LC_ALL=", "LINES=", "COLUMNS=", "COLORTERM="};
  // The prefix keeps its '=', so replacing TERM leaves TERMINFO alone. An entry has to contain
  // '=': without one, find gives npos, the length wraps to 0, and the empty prefix would match
  // every inherited variable.
  for (const std::string& entry : options.environment) replaced.push_back(entry.substr(0, entry.find('=') + 1));
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text{*entry};
    const bool isReplaced = std::any_of(replaced.begin(), replaced.end(),
                                        [&](std::string_view prefix) { return text.starts_with(prefix); });
    if (!isReplaced) env.emplace_back(text);
  }
  env.push_back("TERM=" + options.term);
  env.push_back("LANG=" + options.locale);
  env.push_back("LC_ALL=" + options.locale);
  env.insert(env.end(), options.environment.begin(), options.environment.end());
  return env;
}

}  // namespace

int DosColour(const VTermColor& color, bool bold) {
  // Tested first, because a default colour also carries an RGB or indexed form that could pass for
  // one of the sixteen.
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return kNotDos;
  // In direct colour the palette's own light, with 256 colours its nearest entry.
  const auto find = [](const auto& table, const auto& value) {
    // The position in the table is the DOS number, so both palette tables must stay in DOS order.
    const auto* found = std::find(table.begin(), table.end(), value);
    return found == table.end() ? kNotDos : static_cast<int>(found - table.begin());
  };
  if (VTERM_COLOR_IS_RGB(&color))
    return find(palette::kRgb, palette::Rgb{color.rgb.red, color.rgb.green, color.rgb.blue});
  const int idx = color.indexed.idx;
  if (idx >= palette::kFirstFixedEntry) return find(palette::kNearestFixedEntry, static_cast<uint8_t>(idx));
  // ANSI orders red before blue; DOS blue before red.
  static constexpr std::array<int, 8> kAnsiToDos{0, 4, 2, 6, 1, 5, 3, 7};
  // The low three bits pick the hue and bit 3 the bright half: ANSI 1 becomes 4, and ANSI 9
  // becomes 4 + 8 = 12. Bold then lifts 4 to 12 but leaves 12 as it is, so brightness is not added
  // twice.
  int dos = kAnsiToDos[static_cast<size_t>(idx & 7)] + (idx & 8);
  if (bold && dos < 8) dos += 8;
  return dos;
}

std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += Utf8(c);
  return out;
}

ScreenCell Screen::At(int column, int row) const {
  VTermScreenCell cell{};
  // A position outside the screen reads as a default cell, a blank in no DOS colour, so a wrong
  // coordinate shows up as a failed comparison and not as an error.
  if (!terminal_.CellAt(column, row, cell)) return ScreenCell{};
  // Only the first code point of a cell is kept; combining marks after it are dropped. Bold is not
  // passed on for the background, since it brightens text only.
  return ScreenCell{
      .glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
      .fg = DosColour(cell.fg, cell.attrs.bold != 0),
      .bg = DosColour(cell.bg, false),
      .blink = cell.attrs.blink != 0,
  };
}

std::string Screen::Text(int column, int row, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= Columns(); ++c) text += Utf8(At(c, row).glyph);
  return text;
}

std::string Screen::Row(int row) const {
  std::string text = Text(1, row, Columns());
  // In a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Screen::All() const {
  std::string text;
  for (int row = 1; row <= Rows(); ++row) text += Row(row) + '\n';
  while (text.ends_with("\n\n")) text.pop_back();
  // The loop above stops at one newline, so a blank screen is left as "\n" and needs this step to
  // become empty. With text, "a\n\n\n" ends as "a\n".
  if (text == "\n") text.clear();
  return text;
}

std::string Describe(const ExitStatus& status) {
  if (status.signal != 0) return "killed by signal " + std::to_string(status.signal);
  return "exit status " + std::to_string(status.code);
}

Session::Session(const LaunchOptions& options)
    : screen_(options.rows, options.columns), answerDelay_(options.answerDelay) {
  if (options.keyboardProtocol) keyboard_.emplace();
  int errorPipe[2];
  // Close-on-exec applies to these two descriptors but not to the copy dup2 makes on standard
  // error, so the program keeps just that copy.
  if (pipe2(errorPipe, O_CLOEXEC) != 0) Fail("pipe2");
  // The environment and argument arrays are built before the fork, because allocating memory in
  // the child is not async-signal-safe. They hold pointers into env and options, which must stay
  // unchanged until exec.
  const std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const std::string directory = options.directory.string();
  std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // Opened here, so a run as another user still starts the program when the
  // build tree lies below a directory only its owner may enter (mktemp -d).
  const int program = open(options.program.c_str(), O_PATH | O_CLOEXEC);

  // Given to forkpty so that the terminal already has its size when the program first asks for it.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) Fail("forkpty");
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    dup2(errorPipe[1], STDERR_FILENO);
    if (!options.inputIsTerminal) {
      const int null = open("/dev/null", O_RDONLY);
      if (null < 0 || dup2(null, STDIN_FILENO) < 0) _exit(126);
    }
    if (!options.outputIsTerminal) {
      const int null = open("/dev/null", O_WRONLY);
      if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
    }
    // The order matters: once setuid has given up root, the groups can no longer be changed. The
    // user's number serves as the group's too.
    if (options.user && (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0)) {
      _exit(126);
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : options.blockedSignals) sigaddset(&blocked, signal);
    // The signal mask survives exec, which is how the program comes to start with these signals
    // blocked.
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit) {
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      // An ignored signal stays ignored across exec, so the default action is set here in case the
      // tests were started with SIGXFSZ ignored.
      if (signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // A script cannot run from a descriptor closed at exec: then by its name.
    if (program >= 0) fexecve(program, argv.data(), envp.data());
    // Reached only when the descriptor could not be opened or fexecve failed, as a successful exec
    // does not return. Status 127 then means nothing could be executed, while 126 marks a failed
    // setup step.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (program >= 0) close(program);
  // While the parent held a write end of its own, the pipe would never report end of file and
  // WaitExit would run into its deadline.
  close(errorPipe[1]);
  errorPipe_ = errorPipe[0];
  // Non-blocking, so a full terminal input or an empty read returns to the loop with EAGAIN
  // instead of hanging the test beyond its deadline.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(errorPipe_, F_SETFL, fcntl(errorPipe_, F_GETFL) | O_NONBLOCK);
  // Stays -1 where the kernel has no such call; PollOnce then falls back on waitpid.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

Session::~Session() {
  if (!status_) {
    kill(pid_, SIGKILL);
    // Waits for the killed child, so no zombie is left behind.
    Reap(true);
  }
  if (pidFd_ >= 0) close(pidFd_);
  if (errorPipe_ >= 0) close(errorPipe_);
  close(master_);
}

// Collects the status once; later calls return at once, since the pid may be reused after waitpid.
// Without `block`, a child that still runs leaves status_ empty.
void Session::Reap(bool block) {
  if (status_) return;
  int raw = 0;
  const pid_t done = waitpid(pid_, &raw, block ? 0 : WNOHANG);
  if (done != pid_) return;
  status_ = WIFSIGNALED(raw) ? ExitStatus{-1, WTERMSIG(raw)} : ExitStatus{WEXITSTATUS(raw), 0};
  coreDumped_ = WIFSIGNALED(raw) && WCOREDUMP(raw);
}

void Session::Answer(std::string answers) {
  if (answers.empty()) return;
  if (answerDelay_.count() == 0) {
    pendingInput_ += answers;
  } else {
    // The delay is the same for all answers, so the queue stays sorted by due time and its front
    // is the next to send.
    heldAnswers_.push_back(HeldAnswer{Clock::now() + answerDelay_, std::move(answers)});
  }
}

int Session::SendDueAnswers(int timeoutMs) {
  while (!heldAnswers_.empty() && heldAnswers_.front().due <= Clock::now()) {
    pendingInput_ += heldAnswers_.front().bytes;
    heldAnswers_.pop_front();
  }
  // Shortens the poll to the next due answer: with 5000 ms asked for and an answer due in 120 ms,
  // it returns 120.
  return heldAnswers_.empty() ? timeoutMs : std::min(timeoutMs, MillisecondsLeft(heldAnswers_.front().due));
}

void Session::PollOnce(int timeoutMs) {
  timeoutMs = SendDueAnswers(timeoutMs);
  // poll skips negative descriptors, which is how a closed terminal, a closed pipe or a reaped
  // child drops out. POLLOUT is asked for only with input queued; a writable terminal would
  // otherwise end the poll at once and make the loop spin.
  std::array<pollfd, 3> fds{
      pollfd{masterOpen_ ? master_ : -1, static_cast<short>(POLLIN | (pendingInput_.empty() ? 0 : POLLOUT)), 0},
      pollfd{errorPipe_, POLLIN, 0},
      pollfd{status_ ? -1 : pidFd_, POLLIN, 0},
  };
  // Without a pidfd the child's end is noticed by polling waitpid.
  if (pidFd_ < 0 && !status_) timeoutMs = std::min(timeoutMs, 5);
  const int ready = poll(fds.data(), fds.size(), timeoutMs);
  if (ready < 0 && errno != EINTR) Fail("poll");
  // A hang-up still leads to a read, because output may be waiting; the terminal counts as closed
  // only when the read itself fails or returns nothing.
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    std::array<char, 65536> chunk{};
    const ssize_t n = read(master_, chunk.data(), chunk.size());
    if (n > 0) {
      const std::string_view bytes{chunk.data(), static_cast<size_t>(n)};
      output_ += bytes;
      if (keyboard_) {
        Answer(keyboard_->Feed(bytes, screen_));
      } else {
        screen_.Feed(bytes);
        Answer(screen_.TakeReplies());
      }
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      masterOpen_ = false;  // EIO: every descriptor of the slave side is closed
    }
  }
  // Tried whatever poll reported, so answers queued by the read above go out in the same round. A
  // partial write keeps the rest for the next one.
  if (masterOpen_ && !pendingInput_.empty()) {
    const ssize_t n = write(master_, pendingInput_.data(), pendingInput_.size());
    if (n > 0) {
      pendingInput_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      pendingInput_.clear();  // nobody reads the terminal any more
    }
  }
  if (errorPipe_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
    std::array<char, 4096> chunk{};
    const ssize_t n = read(errorPipe_, chunk.data(), chunk.size());
    if (n > 0) {
      standardError_.append(chunk.data(), static_cast<size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      close(errorPipe_);
      errorPipe_ = -1;
    }
  }
  if (pidFd_ < 0 || (fds[2].revents & POLLIN)) Reap(false);
}

void Session::Pump(std::chrono::milliseconds timeout) { PollOnce(static_cast<int>(timeout.count())); }

bool Session::WaitUntil(const std::function<bool(const Screen&)>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Checked before the closed terminal and the deadline, so the last output read still counts.
    if (condition(screen_)) return true;
    if (!masterOpen_) return false;
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    PollOnce(left);
  }
}

bool Session::WaitForText(int column, int row, std::string_view text, std::chrono::milliseconds timeout) {
  // A UTF-8 text never has more code points than bytes.
  return WaitUntil(
      [&](const Screen& s) { return s.Text(column, row, static_cast<int>(text.size())).starts_with(text); }, timeout);
}

std::optional<ExitStatus> Session::WaitExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The end of the output (EIO) and the end of the process, in either order.
  while (masterOpen_ || errorPipe_ >= 0 || !status_) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return std::nullopt;
    PollOnce(left);
  }
  return status_;
}

// Pumping also reads output, so a program blocked on writing can get back to its input. Returning
// means the terminal took the bytes or was closed, not that the program acted on them; wait for
// the effect on the screen.
void Session::Flush(Clock::time_point deadline) {
  while (masterOpen_ && !pendingInput_.empty()) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) throw std::runtime_error("the program stopped reading its input");
    PollOnce(left);
  }
}

void Session::PressKey(VTermKey key, VTermModifier modifiers) {
  // Without the protocol, or when the peer returns nothing for this key, libvterm encodes it
  // according to the modes the program set.
  if (const std::optional<std::string> encoded =
          keyboard_ ? keyboard_->Encode(key, modifiers, screen_) : std::nullopt) {
    pendingInput_ += *encoded;
  } else {
    screen_.Key(key, modifiers);
  }
  pendingInput_ += screen_.TakeReplies();
  Flush(Clock::now() + kWait);
}

void Session::Click(int column, int row, int button, VTermModifier modifiers) {
  screen_.Click(column, row, button, modifiers);
  pendingInput_ += screen_.TakeReplies();
  Flush(Clock::now() + kWait);
}

void Session::Type(std::u32string_view text, VTermModifier modifiers) {
  for (char32_t c : text) {
    if (const std::optional<std::string> encoded =
            keyboard_ ? keyboard_->Encode(c, modifiers, screen_) : std::nullopt) {
      // Characters that libvterm encoded earlier in the loop are collected first, so the text
      // keeps its order when the two encoders alternate.
      pendingInput_ += screen_.TakeReplies() + *encoded;
    } else {
      screen_.Char(c, modifiers);
    }
  }
  pendingInput_ += screen_.TakeReplies();
  Flush(Clock::now() + kWait);
}

void Session::Paste(std::u32string_view text, std::chrono::milliseconds timeout) {
  // libvterm's output buffer holds only 64 bytes: collect it after each key.
  screen_.StartPaste();
  pendingInput_ += screen_.TakeReplies();
  for (char32_t c : text) {
    screen_.Char(c);
    pendingInput_ += screen_.TakeReplies();
  }
  screen_.EndPaste();
  pendingInput_ += screen_.TakeReplies();
  Flush(Clock::now() + timeout);
}

void Session::SendBytes(std::string_view bytes, std::chrono::milliseconds timeout) {
  pendingInput_ += bytes;
  Flush(Clock::now() + timeout);
}

void Session::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The picture and the kernel's window size must change together, or the program would draw for
  // one size and be read back at another.
  screen_.Resize(rows, columns);
  // The kernel sends SIGWINCH to the program.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
}

void Session::Signal(int signal) {
  // Nothing is sent after the child is reaped, as its pid could by then belong to another process.
  if (!status_ && kill(pid_, signal) != 0) Fail("kill");
}

void Session::SetOutputFlow(bool on) {
  const char* name = ptsname(master_);
  // O_NOCTTY keeps this terminal from becoming the test process's controlling terminal.
  const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
  if (slave < 0) Fail("open the terminal");
  const int done = tcflow(slave, on ? TCOON : TCOOFF);
  close(slave);
  if (done != 0) Fail("tcflow");
}

termios Session::Modes() const {
  termios modes{};
  // The slave side keeps its modes while the master is open, even after the
  // program closed it; open it again to read them.
  const char* name = ptsname(master_);
  const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
  const int fd = slave >= 0 ? slave : master_;
  if (tcgetattr(fd, &modes) != 0) Fail("tcgetattr");
  if (slave >= 0) close(slave);
  return modes;
}

}  // namespace chvox::e2e
