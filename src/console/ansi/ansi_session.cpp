#include "console/ansi/ansi_session.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/keys.h"

namespace chvox {
namespace {

constexpr std::string_view kSgrReset = "\x1b[0m";
constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
// xterm's metaSendsEscape, saved first and put back after.
constexpr std::string_view kAltAsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kAltAsEscapeBack = "\x1b[?1036r";
// Presses and releases reported (1000), in the SGR form (1006); off in the
// other order.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

// Keys the session acts on itself, as full-screen programs do; the program
// never sees them.
enum class SessionKey : uint8_t { kBreak, kSuspend, kRedraw };
struct SessionKeyEntry {
  uint8_t code;
  SessionKey action;
};
constexpr std::array kSessionKeys{
    SessionKeyEntry{key_code::kCtrlBackslash, SessionKey::kBreak},  // the terminal's quit key: Ctrl-Break
    SessionKeyEntry{key_code::kCtrlZ, SessionKey::kSuspend},
    SessionKeyEntry{key_code::kCtrlL, SessionKey::kRedraw},
};

// The program's screen entered, with its modes; the keyboard query last, on
// that screen, whose flags it asks for.
std::string SetupOf(const ScreenModes& modes) {
  std::string setup = modes.enter;
  setup += kBracketedPasteOn;
  if (modes.altAsEscape) setup += kAltAsEscapeOn;
  if (modes.mouse) setup += kMouseOn;
  setup += KeyboardNegotiation::kQueries;
  return setup;
}

}  // namespace

AnsiSession::AnsiSession(ByteChannel& channel, const TerminalCapabilities& capabilities, std::vector<KeyString> keys,
                         ScreenModes modes)
    : channel_(channel),
      modes_(std::move(modes)),
      setup_(SetupOf(modes_)),
      columns_(capabilities.columns),
      rows_(capabilities.rows),
      renderer_(capabilities),
      decoder_(std::move(keys), capabilities.utf8) {}

void AnsiSession::Write(std::string_view bytes) {
  const uint64_t generation = redraws_;
  while (!bytes.empty() && !broken_) {
    const ChannelWrite written = channel_.Write(bytes);
    bytes.remove_prefix(written.count);
    if (written.gone) return;  // the next read ends the program
    if (!written.stalled) continue;
    ActOnEvents();
    if (redraws_ != generation) return;
  }
}

void AnsiSession::ActOnEvents() {
  if (!broken_ && channel_.ActOnEvents() == Outcome::kBreak) SeeBreak();
}

Outcome AnsiSession::Reported() {
  if (!broken_) return Outcome::kDone;
  decoder_.Clear();
  next_.reset();
  // A break discards the type-ahead. With answers still on their way, giving
  // the terminal back reads them out first and discards the rest then: the
  // fence discarded here would be waited for in vain.
  if (!negotiation_.Outstanding()) channel_.DiscardInput();
  return Outcome::kBreak;
}

void AnsiSession::Redraw() {
  ++redraws_;
  if (const std::optional<WindowSize> size = channel_.Size()) {
    columns_ = size->columns;
    rows_ = size->rows;
  }
  renderer_.Resize(columns_, rows_);
  if (presented_) Write(renderer_.Render(Frame{lastCells_, lastColumn_, lastRow_}));
}

std::string AnsiSession::Restore() const {
  std::string bytes(kSgrReset);
  bytes += modes_.restore;
  bytes += kBracketedPasteOff;
  if (modes_.altAsEscape) bytes += kAltAsEscapeBack;
  if (modes_.mouse) bytes += kMouseOff;
  bytes += negotiation_.Pop();
  bytes += modes_.exit;
  return bytes;
}

std::string AnsiSession::TakeRestore() {
  std::string bytes = Restore();
  negotiation_.Popped();
  UpdateRestore();
  return bytes;
}

void AnsiSession::Enter(bool leaveFirst) {
  // Leaving the program's screen before entering it again puts the terminal's
  // saved cursor back where the program found it, for the exit to return to.
  if (leaveFirst) Write(TakeRestore());
  if (broken_) return;
  negotiation_.Asking();
  Write(setup_);
  if (broken_) return;
  negotiation_.Sent(Clock::now());
  Redraw();
}

void AnsiSession::ActOnAnswers() {
  if (!TakeAnswers() || broken_) return;
  // The pop goes into every restore first, a crash's included.
  negotiation_.Pushed();
  UpdateRestore();
  Write(KeyboardNegotiation::kPush);
}

void AnsiSession::AwaitAnswers() {
  TakeAnswers();
  if (!negotiation_.Outstanding()) return;
  const Clock::time_point deadline = negotiation_.AnswersDue();
  while (negotiation_.Outstanding() && Clock::now() < deadline) {
    std::array<char, 4096> bytes;
    const ChannelRead read = channel_.Read(bytes, deadline, false);
    if (read.hungUp) break;
    if (read.count == 0) continue;
    decoder_.Feed(std::string_view(bytes.data(), read.count));
    decoder_.DropOverflow();
    TakeAnswers();
  }
  // The rest of a round cut short by the wait, and whatever else came, would
  // reach the shell as a command.
  channel_.DiscardInput();
}

void AnsiSession::Decode(std::string_view bytes, bool busy) {
  decoder_.Feed(bytes);
  if (busy) decoder_.DropOverflow();
  escapeDeadline_ = Clock::now() + kEscapeWait;
  ActOnAnswers();
}

void AnsiSession::Wait(std::optional<Clock::time_point> deadline, bool busy) {
  if (broken_) return;
  std::optional<Clock::time_point> until = deadline;
  if (decoder_.Incomplete()) until = until ? std::min(*until, escapeDeadline_) : escapeDeadline_;
  std::array<char, 4096> bytes;
  const ChannelRead read = channel_.Read(bytes, until, true);
  // The terminal hung up: as good as SIGHUP.
  if (read.hungUp) return SeeBreak();
  if (read.count > 0) Decode(std::string_view(bytes.data(), read.count), busy);
  if (broken_) return;
  if (decoder_.Incomplete() && Clock::now() >= escapeDeadline_) decoder_.TimedOut();
  ActOnEvents();
}

bool AnsiSession::NextKey() {
  while (!next_ && !broken_) {
    const std::optional<Input> input = decoder_.Take();
    // Taking a key decodes what waited behind it, answers too.
    ActOnAnswers();
    if (broken_) return false;
    if (!input) {
      if (std::exchange(fileChanged_, false)) next_ = FileChange{};
      break;
    }
    if (!TakeSessionKey(*input)) next_ = input;
  }
  return next_.has_value();
}

// Typed keys only: a pasted byte is text, never a command. Behind the
// small-window notice the program's screen cannot be seen, so only the
// session's own keys act there, and no click.
bool AnsiSession::TakeSessionKey(const Input& input) {
  const auto* own = std::find_if(kSessionKeys.begin(), kSessionKeys.end(),
                                 [&](const SessionKeyEntry& entry) { return input == Input{Key{entry.code}}; });
  if (own == kSessionKeys.end()) return renderer_.TooSmall();
  switch (own->action) {
    case SessionKey::kBreak:
      SeeBreak();
      break;
    case SessionKey::kSuspend:
      if (channel_.Suspend() == Outcome::kBreak) SeeBreak();
      break;
    case SessionKey::kRedraw:
      Redraw();
      break;
  }
  return true;
}

Waiting AnsiSession::KeyPending() {
  ActOnEvents();
  if (!NextKey()) {
    Wait(Clock::now());
    NextKey();
  }
  if (Reported() == Outcome::kBreak) return Waiting::kBreak;
  return next_ ? Waiting::kKey : Waiting::kNothing;
}

KeyRead AnsiSession::ReadKey() {
  while (!NextKey()) {
    if (broken_) return KeyRead{Reported()};
    Wait(std::nullopt);
  }
  const Input input = *next_;
  next_.reset();
  return KeyRead{Outcome::kDone, input};
}

Outcome AnsiSession::Present(const Frame& frame) {
  if (!broken_) {
    lastCells_ = frame.cells;
    lastColumn_ = frame.column;
    lastRow_ = frame.row;
    presented_ = true;
    Write(renderer_.Render(frame));
  }
  return Reported();
}

Outcome AnsiSession::ToneOn(uint16_t) { return Bell(); }

Outcome AnsiSession::ToneOff() { return Reported(); }

Outcome AnsiSession::Pause(uint16_t milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!broken_ && Clock::now() < deadline) Wait(deadline, true);
  return Reported();
}

Outcome AnsiSession::Bell() {
  Write("\a");
  return Reported();
}

}  // namespace chvox
