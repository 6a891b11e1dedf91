#pragma once
// Drives the real chvoxcfg binary in a pseudo-terminal and reads its picture
// back through libvterm, as a real terminal would show it.
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard_peer.h"
#include "support/scratch_directory.h"
#include "support/vterm_terminal.h"

namespace chvox::e2e {

using namespace std::chrono_literals;

// Long enough for a loaded 2-core machine, short enough that a hang fails fast.
inline constexpr std::chrono::milliseconds kWait = 5s;

// Colour of a cell that is not one of the 16 DOS colours (the terminal's
// default colour, or a colour the program draws none of them with).
inline constexpr int kNotDos = -1;

// The DOS colour number (0-15) of a libvterm colour, in any of the forms the
// program draws with: an ANSI number, the fixed 256-colour entry nearest to
// the palette colour, or its RGB value. `bold` lifts a text colour 0-7 to
// 8-15, as an 8-colour terminal shows bright text.
int DosColour(const VTermColor& color, bool bold);

struct ScreenCell {
  char32_t glyph = U' ';  // an erased cell reads as a blank
  int fg = kNotDos;
  int bg = kNotDos;
  bool blink = false;
  bool operator==(const ScreenCell&) const = default;
};

std::string Utf8(char32_t codePoint);
std::string Utf8(std::u32string_view text);

// A libvterm terminal fed with bytes, its cells in DOS colours.
// Coordinates are 1-based (column, row).
class Screen {
 public:
  Screen(int rows, int columns) : terminal_(columns, rows) {}

  void Feed(std::string_view bytes) { terminal_.Feed(bytes); }
  void Resize(int rows, int columns) { terminal_.Resize(columns, rows); }
  int Rows() const { return terminal_.Rows(); }
  int Columns() const { return terminal_.Columns(); }

  ScreenCell At(int column, int row) const;
  // `length` cells from (column, row) as UTF-8; a length past the row's end stops there.
  std::string Text(int column, int row, int length) const;
  // A whole row as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // Every row, each ending in '\n', trailing blank rows removed.
  std::string All() const;

  int CursorColumn() const { return terminal_.CursorColumn(); }
  int CursorRow() const { return terminal_.CursorRow(); }
  bool CursorVisible() const { return terminal_.CursorVisible(); }
  int CursorShape() const { return terminal_.CursorShape(); }
  bool CursorBlinks() const { return terminal_.CursorBlinks(); }
  bool AltScreen() const { return terminal_.AltScreen(); }
  int MouseMode() const { return terminal_.MouseMode(); }
  int Bells() const { return terminal_.Bells(); }
  // Set when the program sent a window title (it never should).
  const std::string& Title() const { return terminal_.Title(); }

  // Keys go out through libvterm so its cursor-key mode and paste mode apply.
  void Key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE) { terminal_.Key(key, modifiers); }
  void Char(char32_t c, VTermModifier modifiers = VTERM_MOD_NONE) { terminal_.Char(c, modifiers); }
  void Click(int column, int row, int button, VTermModifier modifiers) {
    terminal_.Click(column, row, button, modifiers);
  }
  void StartPaste() { terminal_.StartPaste(); }
  void EndPaste() { terminal_.EndPaste(); }
  // What the terminal sends back: typed keys and answers to queries.
  std::string TakeReplies() { return terminal_.TakeReplies(); }

 private:
  test::VtermTerminal terminal_;
};

struct LaunchOptions {
  std::string program;
  std::filesystem::path directory;
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  std::string locale = "C.UTF-8";  // LANG and LC_ALL
  bool inputIsTerminal = true;     // false: standard input is /dev/null
  bool outputIsTerminal = true;    // false: standard output is /dev/null
  // Run as this user and group instead (needs root), to meet file permissions.
  std::optional<uid_t> user;
  // RLIMIT_FSIZE in bytes, with SIGXFSZ at its default, as a shell's `ulimit -f` sets it.
  std::optional<rlim_t> fileSizeLimit;
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // NAME=value, in place of ours
  // Blocked in the program's signal mask, as a parent can pass on.
  std::vector<int> blockedSignals;
  // The terminal speaks the progressive keyboard protocol (KeyboardPeer).
  bool keyboardProtocol = false;
  // The terminal's answers to the program's queries arrive this long after
  // the queries reached it, as over a slow link; zero: at once.
  std::chrono::milliseconds answerDelay{0};
};

struct ExitStatus {
  int code = -1;   // exit status, or -1 when killed by a signal
  int signal = 0;  // the killing signal
  bool operator==(const ExitStatus&) const = default;
};
std::string Describe(const ExitStatus& status);

// One run of the program on a pseudo-terminal. Standard error goes to a pipe
// of its own, so the terminal shows only what went to standard output.
class Session {
 public:
  explicit Session(const LaunchOptions& options);
  ~Session();  // kills the program if it still runs
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pid_t Pid() const { return pid_; }
  const Screen& screen() const { return screen_; }

  // Reads what arrives within `timeout`; returns after the first chunk.
  void Pump(std::chrono::milliseconds timeout);
  // Pumps until `condition` holds. False at the deadline, or when the program
  // closed the terminal without the condition coming true.
  bool WaitUntil(const std::function<bool(const Screen&)>& condition, std::chrono::milliseconds timeout = kWait);
  // Waits until `row` starts at `column` with `text` (UTF-8).
  bool WaitForText(int column, int row, std::string_view text, std::chrono::milliseconds timeout = kWait);
  // Waits for the program to end and drains its last output.
  std::optional<ExitStatus> WaitExit(std::chrono::milliseconds timeout = kWait);
  bool Running() const { return !status_.has_value(); }

  void PressKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  // The mouse over the cell (1-based), as the terminal reports it once the
  // program asked: button 1 to 3 pressed and released, or the wheel (4 up,
  // 5 down).
  void Click(int column, int row, int button = 1, VTermModifier modifiers = VTERM_MOD_NONE);
  // Each character as a key press.
  void Type(std::u32string_view text, VTermModifier modifiers = VTERM_MOD_NONE);
  // As the terminal pastes: bracketed when the program asked for it. Throws
  // when the program has not read it all within `timeout`.
  void Paste(std::u32string_view text, std::chrono::milliseconds timeout = kWait);
  // Bytes straight into the terminal's input, bypassing libvterm.
  void SendBytes(std::string_view bytes, std::chrono::milliseconds timeout = kWait);
  void Resize(int rows, int columns);
  void Signal(int signal);
  // Stops or restarts the terminal's output, as Scroll Lock does (tcflow).
  void SetOutputFlow(bool on);
  // The program dumped core as it died.
  bool CoreDumped() const { return coreDumped_; }

  // The keyboard protocol's side of the terminal; null unless it speaks it.
  const KeyboardPeer* Keyboard() const { return keyboard_ ? &*keyboard_ : nullptr; }
  // Answers held back by LaunchOptions::answerDelay, not yet sent.
  bool AnswersHeldBack() const { return !heldAnswers_.empty(); }

  // Everything the program wrote to the terminal.
  const std::string& Output() const { return output_; }
  size_t BytesWritten() const { return output_.size(); }
  const std::string& StandardError() const { return standardError_; }

  // The terminal's modes as the program left them (tcgetattr on the slave side).
  termios Modes() const;

 private:
  void Flush(std::chrono::steady_clock::time_point deadline);
  // The terminal's answers to what it was just fed: sent now, or held back.
  void Answer(std::string answers);
  // Sends the held answers that are due; how long until the next is due,
  // at most `timeoutMs`.
  int SendDueAnswers(int timeoutMs);
  void PollOnce(int timeoutMs);
  void Reap(bool block);

  Screen screen_;
  std::optional<KeyboardPeer> keyboard_;
  pid_t pid_ = -1;
  int master_ = -1;
  int errorPipe_ = -1;
  int pidFd_ = -1;
  bool masterOpen_ = true;
  std::string pendingInput_;
  struct HeldAnswer {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  std::chrono::milliseconds answerDelay_;
  std::deque<HeldAnswer> heldAnswers_;
  std::string output_;
  std::string standardError_;
  std::optional<ExitStatus> status_;
  bool coreDumped_ = false;
};

using test::ScratchDirectory;

}  // namespace chvox::e2e
