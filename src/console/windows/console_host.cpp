#include "console/windows/console_host.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "console/keys.h"
#include "console/small_window_notice.h"
#include "console/windows/blink_clock.h"
#include "console/windows/changed_rects.h"
#include "console/windows/closing_text.h"
#include "console/windows/console_cells.h"
#include "console/windows/console_key.h"
#include "console/windows/console_mouse.h"
#include "console/windows/control_events.h"

namespace chvox::windows {
namespace {

// The key translation names the console's constants itself, so that it
// builds and is tested everywhere; they are the system's.
static_assert(control_key::kRightAlt == RIGHT_ALT_PRESSED && control_key::kLeftAlt == LEFT_ALT_PRESSED);
static_assert(control_key::kRightCtrl == RIGHT_CTRL_PRESSED && control_key::kLeftCtrl == LEFT_CTRL_PRESSED);
static_assert(control_key::kShift == SHIFT_PRESSED && control_key::kEnhanced == ENHANCED_KEY);
static_assert(control_key::kNumLock == NUMLOCK_ON && control_key::kCapsLock == CAPSLOCK_ON);
static_assert(control_key::kScrollLock == SCROLLLOCK_ON);
static_assert(virtual_key::kCancel == VK_CANCEL && virtual_key::kBack == VK_BACK && virtual_key::kTab == VK_TAB);
static_assert(virtual_key::kReturn == VK_RETURN && virtual_key::kMenu == VK_MENU && virtual_key::kEscape == VK_ESCAPE);
static_assert(virtual_key::kSpace == VK_SPACE && virtual_key::kPrior == VK_PRIOR && virtual_key::kNext == VK_NEXT);
static_assert(virtual_key::kEnd == VK_END && virtual_key::kHome == VK_HOME && virtual_key::kLeft == VK_LEFT);
static_assert(virtual_key::kUp == VK_UP && virtual_key::kRight == VK_RIGHT && virtual_key::kDown == VK_DOWN);
static_assert(virtual_key::kInsert == VK_INSERT && virtual_key::kDelete == VK_DELETE);
static_assert(virtual_key::kNumpad0 == VK_NUMPAD0 && virtual_key::kNumpad9 == VK_NUMPAD9);
static_assert(virtual_key::kF1 == VK_F1 && virtual_key::kF10 == VK_F10 && virtual_key::kOemMinus == VK_OEM_MINUS);
static_assert(mouse_button::kLeft == FROM_LEFT_1ST_BUTTON_PRESSED && mouse_button::kRight == RIGHTMOST_BUTTON_PRESSED);
static_assert(mouse_button::kMiddle == FROM_LEFT_2ND_BUTTON_PRESSED && kWheelNotch == WHEEL_DELTA);
static_assert(mouse_flag::kMoved == MOUSE_MOVED && mouse_flag::kDoubleClick == DOUBLE_CLICK);
static_assert(mouse_flag::kWheeled == MOUSE_WHEELED && mouse_flag::kHorizontalWheeled == MOUSE_HWHEELED);
static_assert(sizeof(ConsoleCell) == sizeof(CHAR_INFO));

using Clock = std::chrono::steady_clock;

// The DOS console's cursor: an underline of two of a VGA cell's sixteen
// scan lines, as a share of the cell.
constexpr DWORD kUnderlineCursor = 100 * 2 / 16;
// The console reports no change of its window alone (only of its buffer):
// while the notice shows, the window is looked at this often, so that the
// program comes back once it is large enough.
constexpr auto kNoticeSizeCheck = std::chrono::milliseconds(250);
// The program's input: key events, mouse events and the buffer's size
// changes, nothing processed by the console (Ctrl-C is a key), the user's
// insert setting kept. Quick-edit is off while the program runs: with it on
// the console takes the mouse for selecting text and reports none of it.
constexpr DWORD kKeptInputModes = ENABLE_INSERT_MODE;
constexpr DWORD kProgramInputMode = ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The system's words for `error`, in UTF-8, without the closing full stop.
std::string SystemMessage(DWORD error) {
  std::array<wchar_t, 512> text{};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text.data(), static_cast<DWORD>(text.size()), nullptr);
  std::wstring_view message(text.data(), length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.remove_suffix(1);
  if (message.empty()) return "error " + std::to_string(error);
  std::string out(static_cast<size_t>(message.size()) * 3, '\0');
  const int size = WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), out.data(),
                                       static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<size_t>(std::max(size, 0)));
  return out;
}

KeyEventFields FieldsOf(const KEY_EVENT_RECORD& key) {
  return KeyEventFields{key.bKeyDown != 0, key.wVirtualKeyCode, key.wVirtualScanCode,
                        static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState};
}

MouseEventFields FieldsOf(const MOUSE_EVENT_RECORD& mouse) {
  return MouseEventFields{mouse.dwMousePosition.X, mouse.dwMousePosition.Y, mouse.dwButtonState,
                          mouse.dwControlKeyState, mouse.dwEventFlags};
}

// The part of the buffer the window shows, never larger than the console
// can show at all (under wine that is the terminal's size; the window's
// own figures follow the buffer).
struct Window {
  SHORT left = 0;
  SHORT top = 0;
  int columns = kColumns;
  int rows = kRows;
  bool operator==(const Window&) const = default;
};

class ConsoleHost final : public Device, public Host {
 public:
  // `watch`'s news ends a wait as a key would; null: none.
  ConsoleHost(HANDLE input, FileWatch* watch) : input_(input), watch_(watch) {}
  ~ConsoleHost() override { Close({}); }
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  // Takes the console: 0, or the error that stopped it, with nothing changed.
  DWORD Take();

  Device& device() override { return *this; }
  std::string Epilogue(const Frame& frame) const override { return FarewellText(frame); }
  void Close(std::string_view closingLines) override;

  Waiting KeyPending() override;
  KeyRead ReadKey() override;
  Outcome Present(const Frame& frame) override;
  Outcome ToneOn(uint16_t hertz) override;
  Outcome ToneOff() override;
  Outcome Pause(uint16_t milliseconds) override;
  Outcome Bell() override;
  Date Today() override;

 private:
  void SizeScreen();
  // Ctrl-Break, the ends of a session, a key that is the break, the console
  // gone: nothing more is done from here on, and every call reports it.
  void SeeBreak() { broken_ = true; }
  // What a call reports: the break, once the type-ahead is dropped, or done.
  Outcome Reported();
  void TakeControlEvents();
  // What the console has read, without waiting; `busy`: the program is in a
  // pause, not reading keys.
  void ReadInput(bool busy);
  void TakeRecord(const INPUT_RECORD& record, bool busy);
  void Push(const Input& input, unsigned times, bool busy);
  // Whether the watch has news, without waiting; what it is taken whatever
  // else came, so that its handle never stays signalled unread.
  void TakeWatch();
  // Waits for input, a control event, news from the watch, the next change
  // of the picture (a blink, a look at the window's size) or `deadline`.
  void Wait(std::optional<Clock::time_point> deadline, bool busy);
  std::optional<Clock::time_point> NextRedraw() const;
  void Draw(const Frame& frame);
  void Redraw();
  Window VisibleWindow() const;
  void WriteCells(const std::vector<CellRect>& rects);
  void MoveCursor(uint8_t column, uint8_t row);
  void ShowCursor(bool visible);
  void ShowNotice(const Window& window);
  void ClearBuffer();
  void WriteClosingLines(std::string_view closingLines);

  HANDLE input_;
  FileWatch* watch_;
  UniqueHandle original_;  // the user's buffer, active when the program started
  UniqueHandle screen_;    // the program's own
  WORD userAttributes_ = 0x07;
  DWORD savedInputMode_ = 0;
  bool taken_ = false;
  bool closed_ = false;
  bool broken_ = false;
  std::deque<Input> keys_;
  MouseTranslation mouse_;
  // The watch saw a change: read as a FileChange once the keys typed before
  // it are read.
  bool fileChanged_ = false;
  Clock::time_point start_ = Clock::now();
  uint16_t toneHertz_ = 0;  // 0: no tone

  Cells lastCells_{};
  uint8_t lastColumn_ = 1;
  uint8_t lastRow_ = 1;
  bool presented_ = false;
  bool resized_ = false;
  bool blinking_ = false;
  ConsoleCells shown_{};
  bool shownKnown_ = false;
  ConsoleCells wanted_{};
  std::array<CHAR_INFO, kCellCount> charInfo_{};
  std::optional<COORD> cursorShown_;
  std::optional<Window> notice_;  // the window the notice shows in
  Clock::time_point noticeChecked_{};
};

DWORD ConsoleHost::Take() {
  original_.Reset(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!original_ || !GetConsoleScreenBufferInfo(original_.get(), &info) || !GetConsoleMode(input_, &savedInputMode_))
    return GetLastError();
  userAttributes_ = info.wAttributes;
  screen_.Reset(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr));
  if (!screen_) return GetLastError();
  SizeScreen();
  ShowCursor(true);
  ControlEvents& events = ControlEvents::Instance();
  if (!events.Attach()) return GetLastError();
  if (!SetConsoleMode(input_, kProgramInputMode | (savedInputMode_ & kKeptInputModes))) {
    const DWORD failure = GetLastError();
    events.Detach();
    return failure;
  }
  if (!SetConsoleActiveScreenBuffer(screen_.get())) {
    const DWORD failure = GetLastError();
    SetConsoleMode(input_, savedInputMode_);
    events.Detach();
    return failure;
  }
  taken_ = true;
  return 0;
}

// 80 x 25 where the console can: a buffer is never smaller than its window,
// so a larger window shrinks first. Where the window cannot (a terminal
// whose size the console follows), the buffer keeps its size and the
// program shows in its top left corner.
void ConsoleHost::SizeScreen() {
  const COORD largest = GetLargestConsoleWindowSize(screen_.get());
  const auto right = static_cast<SHORT>(std::min<int>(kColumns, largest.X > 0 ? largest.X : kColumns) - 1);
  const auto bottom = static_cast<SHORT>(std::min<int>(kRows, largest.Y > 0 ? largest.Y : kRows) - 1);
  const SMALL_RECT window{0, 0, right, bottom};
  const COORD size{kColumns, kRows};
  if (!SetConsoleScreenBufferSize(screen_.get(), size)) {
    SetConsoleWindowInfo(screen_.get(), TRUE, &window);
    SetConsoleScreenBufferSize(screen_.get(), size);
  }
  SetConsoleWindowInfo(screen_.get(), TRUE, &window);
}

void ConsoleHost::Close(std::string_view closingLines) {
  if (!taken_ || closed_) return;
  closed_ = true;
  SetConsoleActiveScreenBuffer(original_.get());
  // Keys typed after the program's last read would reach the shell.
  FlushConsoleInputBuffer(input_);
  SetConsoleMode(input_, savedInputMode_);
  ControlEvents::Instance().Detach();
  WriteClosingLines(closingLines);
  screen_.Reset();
}

void ConsoleHost::WriteClosingLines(std::string_view closingLines) {
  for (const ClosingRun& run : ClosingRuns(closingLines)) {
    SetConsoleTextAttribute(original_.get(), run.attributes.value_or(userAttributes_));
    DWORD written = 0;
    WriteConsoleW(original_.get(), run.text.data(), static_cast<DWORD>(run.text.size()), &written, nullptr);
  }
  SetConsoleTextAttribute(original_.get(), userAttributes_);
}

Outcome ConsoleHost::Reported() {
  TakeControlEvents();
  if (!broken_) return Outcome::kDone;
  keys_.clear();
  FlushConsoleInputBuffer(input_);
  return Outcome::kBreak;
}

void ConsoleHost::TakeControlEvents() {
  ControlEvents& events = ControlEvents::Instance();
  if (events.TakeBreak()) SeeBreak();
  if (const unsigned ctrlC = events.TakeCtrlC(); ctrlC > 0 && !broken_) Push(keys::Code(3), ctrlC, false);
}

void ConsoleHost::ReadInput(bool busy) {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &count)) return SeeBreak();  // the console is gone
  if (count == 0) return;
  std::array<INPUT_RECORD, 64> records{};
  DWORD read = 0;
  if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &read)) return SeeBreak();
  for (DWORD i = 0; i < read && !broken_; ++i) TakeRecord(records[i], busy);
}

void ConsoleHost::TakeRecord(const INPUT_RECORD& record, bool busy) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    resized_ = true;
    return;
  }
  if (record.EventType == MOUSE_EVENT) {
    if (const std::optional<TranslatedMouse> mouse = mouse_.Take(FieldsOf(record.Event.MouseEvent)))
      Push(mouse->event, mouse->times, busy);
    return;
  }
  if (record.EventType != KEY_EVENT) return;
  const TranslatedKey key = TranslateKeyEvent(FieldsOf(record.Event.KeyEvent));
  if (key.meaning == KeyMeaning::kBreak) return SeeBreak();
  if (key.meaning == KeyMeaning::kKey) Push(key.key, std::max<unsigned>(record.Event.KeyEvent.wRepeatCount, 1), busy);
}

// Behind the small-window notice the program cannot be seen: keys and
// clicks are dropped there, as on Unix.
void ConsoleHost::Push(const Input& input, unsigned times, bool busy) {
  if (notice_) return;
  for (unsigned i = 0; i < std::min<unsigned>(times, kTypeAheadKeys); ++i) {
    if (busy && keys_.size() >= kTypeAheadKeys) return;
    keys_.push_back(input);
  }
}

void ConsoleHost::TakeWatch() {
  if (watch_ == nullptr) return;
  const auto handle = reinterpret_cast<HANDLE>(watch_->Handle());  // NOLINT(performance-no-int-to-ptr)
  if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 && watch_->Take()) fileChanged_ = true;
}

std::optional<Clock::time_point> ConsoleHost::NextRedraw() const {
  if (!presented_) return std::nullopt;
  if (notice_) return noticeChecked_ + kNoticeSizeCheck;
  if (!blinking_) return std::nullopt;
  const Clock::time_point now = Clock::now();
  // Just past the change, so that the redraw finds the new phase.
  return now + BlinkAt(now - start_).untilChange + std::chrono::milliseconds(1);
}

void ConsoleHost::Wait(std::optional<Clock::time_point> deadline, bool busy) {
  const std::optional<Clock::time_point> redraw = NextRedraw();
  std::optional<Clock::time_point> until = deadline;
  if (redraw) until = until ? std::min(*until, *redraw) : *redraw;
  DWORD timeout = INFINITE;
  if (until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
    timeout = static_cast<DWORD>(std::clamp<decltype(left)>(left, 0, 60'000));
  }
  std::array<HANDLE, 3> handles{input_, ControlEvents::Instance().Wake()};
  DWORD count = 2;
  if (watch_ != nullptr)
    handles[count++] = reinterpret_cast<HANDLE>(watch_->Handle());  // NOLINT(performance-no-int-to-ptr)
  const DWORD woken = WaitForMultipleObjects(count, handles.data(), FALSE, timeout);
  if (woken == WAIT_FAILED) return SeeBreak();
  // The wait names one handle of those signalled: each is looked at.
  if (woken != WAIT_TIMEOUT) {
    ReadInput(busy);
    TakeWatch();
  }
  TakeControlEvents();
  if (!broken_ && (resized_ || (redraw && Clock::now() >= *redraw))) Redraw();
}

Waiting ConsoleHost::KeyPending() {
  if (keys_.empty() && !broken_) {
    ReadInput(false);
    TakeWatch();
  }
  if (Reported() == Outcome::kBreak) return Waiting::kBreak;
  if (resized_) Redraw();
  return keys_.empty() && !fileChanged_ ? Waiting::kNothing : Waiting::kKey;
}

KeyRead ConsoleHost::ReadKey() {
  TakeControlEvents();
  while (keys_.empty() && !fileChanged_ && !broken_) Wait(std::nullopt, false);
  if (Reported() == Outcome::kBreak) return KeyRead{Outcome::kBreak};
  if (keys_.empty()) {
    fileChanged_ = false;
    return KeyRead{Outcome::kDone, FileChange{}};
  }
  const Input input = keys_.front();
  keys_.pop_front();
  return KeyRead{Outcome::kDone, input};
}

Outcome ConsoleHost::Present(const Frame& frame) {
  if (!broken_) {
    lastCells_ = frame.cells;
    lastColumn_ = frame.column;
    lastRow_ = frame.row;
    presented_ = true;
    Draw(frame);
  }
  return Reported();
}

// The tone sounds for the pauses while it is on, the length of each: Beep
// takes the two together. Where the system cannot sound it, the bell.
Outcome ConsoleHost::ToneOn(uint16_t hertz) {
  toneHertz_ = hertz;
  return Reported();
}

Outcome ConsoleHost::ToneOff() {
  toneHertz_ = 0;
  return Reported();
}

Outcome ConsoleHost::Pause(uint16_t milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  if (!broken_ && toneHertz_ != 0 && !::Beep(toneHertz_, milliseconds)) (void)Bell();
  while (!broken_ && Clock::now() < deadline) Wait(deadline, true);
  return Reported();
}

Outcome ConsoleHost::Bell() {
  if (!broken_) {
    DWORD written = 0;
    WriteConsoleW(screen_.get(), L"\a", 1, &written, nullptr);
  }
  return Reported();
}

Date ConsoleHost::Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay, now.wDayOfWeek};
}

void ConsoleHost::Redraw() {
  if (presented_) Draw(Frame{lastCells_, lastColumn_, lastRow_});
}

void ConsoleHost::Draw(const Frame& frame) {
  resized_ = false;
  const Window window = VisibleWindow();
  if (TooSmallForTheProgram(window.columns, window.rows)) return ShowNotice(window);
  if (notice_) {
    notice_.reset();
    ClearBuffer();
    ShowCursor(true);
  }
  blinking_ = AnyBlinking(frame.cells);
  const BlinkPhase phase = blinking_ ? BlinkAt(Clock::now() - start_).phase : BlinkPhase::kShown;
  ToConsoleCells(frame.cells, phase, wanted_);
  WriteCells(shownKnown_ ? ChangedRects(shown_, wanted_) : std::vector<CellRect>{kWholeScreen});
  shown_ = wanted_;
  shownKnown_ = true;
  MoveCursor(frame.column, frame.row);
}

Window ConsoleHost::VisibleWindow() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen_.get(), &info)) return Window{};
  Window window{info.srWindow.Left, info.srWindow.Top, info.srWindow.Right - info.srWindow.Left + 1,
                info.srWindow.Bottom - info.srWindow.Top + 1};
  const COORD largest = GetLargestConsoleWindowSize(screen_.get());
  if (largest.X > 0 && largest.Y > 0) {
    window.columns = std::min<int>(window.columns, largest.X);
    window.rows = std::min<int>(window.rows, largest.Y);
  }
  return window;
}

void ConsoleHost::WriteCells(const std::vector<CellRect>& rects) {
  if (rects.empty()) return;
  for (size_t i = 0; i < wanted_.size(); ++i) {
    charInfo_[i].Char.UnicodeChar = static_cast<WCHAR>(wanted_[i].glyph);
    charInfo_[i].Attributes = wanted_[i].attributes;
  }
  for (const CellRect& rect : rects) {
    SMALL_RECT region{rect.left, rect.top, rect.right, rect.bottom};
    WriteConsoleOutputW(screen_.get(), charInfo_.data(), COORD{kColumns, kRows}, COORD{rect.left, rect.top}, &region);
  }
}

void ConsoleHost::MoveCursor(uint8_t column, uint8_t row) {
  const COORD at{static_cast<SHORT>(std::clamp<int>(column, 1, kColumns) - 1),
                 static_cast<SHORT>(std::clamp<int>(row, 1, kRows) - 1)};
  if (cursorShown_ && cursorShown_->X == at.X && cursorShown_->Y == at.Y) return;
  SetConsoleCursorPosition(screen_.get(), at);
  cursorShown_ = at;
}

void ConsoleHost::ShowCursor(bool visible) {
  const CONSOLE_CURSOR_INFO cursor{kUnderlineCursor, visible ? TRUE : FALSE};
  SetConsoleCursorInfo(screen_.get(), &cursor);
}

// Light grey on black, the cursor hidden; drawn again only when the window
// changes. The picture is drawn whole once the window is large enough.
void ConsoleHost::ShowNotice(const Window& window) {
  noticeChecked_ = Clock::now();
  if (notice_ == window) return;
  notice_ = window;
  keys_.clear();
  shownKnown_ = false;
  cursorShown_.reset();
  ShowCursor(false);
  ClearBuffer();
  for (const NoticeLine& line : SmallWindowNotice(window.columns, window.rows)) {
    std::u16string text;
    for (char c : line.text) text += c == kTimesSign ? u'\u00D7' : static_cast<char16_t>(c);
    const COORD at{static_cast<SHORT>(window.left + line.column - 1), static_cast<SHORT>(window.top + line.row - 1)};
    DWORD written = 0;
    WriteConsoleOutputCharacterW(screen_.get(), reinterpret_cast<const wchar_t*>(text.data()),
                                 static_cast<DWORD>(text.size()), at, &written);
  }
}

void ConsoleHost::ClearBuffer() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen_.get(), &info)) return;
  const auto cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(screen_.get(), L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(screen_.get(), 0x07, cells, COORD{0, 0}, &written);
}

}  // namespace

std::unique_ptr<Host> OpenConsoleHost(FileWatch* watch, std::string& error) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsConsole(input) || !IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
    error = "standard input and output must be a console";
    return nullptr;
  }
  auto host = std::make_unique<ConsoleHost>(input, watch);
  if (const DWORD failure = host->Take(); failure != 0) {
    error = "cannot set up the console: " + SystemMessage(failure);
    return nullptr;
  }
  return host;
}

}  // namespace chvox::windows
