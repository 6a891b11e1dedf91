#pragma once
// The seam between the console and the outside world: a real terminal or a
// scripted device in tests. The console owns the picture; a device only shows it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>

namespace chvox {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr size_t kCellCount = size_t{kColumns} * kRows;
inline constexpr size_t kCellBytes = kCellCount * 2;

// The attribute byte's parts: bits 0-3 the text colour, 4-6 the background,
// 7 blink.
inline constexpr uint8_t kTextColorBits = 0x0F;
inline constexpr uint8_t kBackgroundBits = 0x70;
inline constexpr uint8_t kBlinkBit = 0x80;
inline constexpr int kBackgroundShift = 4;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using Cells = std::array<Cell, kCellCount>;

// Where the cell in `column` and `row` (1-based) stands in Cells.
constexpr size_t CellIndex(int column, int row) { return static_cast<size_t>((row - 1) * kColumns + column - 1); }

// What a device shows: the cells and where the cursor stands (1-based).
struct Frame {
  const Cells& cells;
  uint8_t column;
  uint8_t row;
};

// A key as the keyboard reports it: an ordinary code, or 0 and a scan code.
// Text the terminal pasted comes as ordinary codes marked with the number of
// its paste (1 to 255, then 1 again), so that a reader can ignore it or tell
// one paste from the next; a typed key has 0 there.
struct Key {
  uint8_t code = 0;
  uint8_t scan = 0;
  uint8_t paste = 0;
  bool operator==(const Key&) const = default;
};

// A press of a mouse button or a turn of the wheel, where the terminal
// reports the mouse: over the cell in `column` and `row` (1-based, as the
// window counts them), with the modifier keys held (Shift 1, Alt 2, Ctrl 4,
// as key_event counts them). A release is no event: a click acts as it is
// pressed.
struct MouseEvent {
  enum class Button : uint8_t { kLeft, kMiddle, kRight, kWheelUp, kWheelDown };
  static constexpr uint8_t kShift = 1;
  static constexpr uint8_t kAlt = 2;
  static constexpr uint8_t kCtrl = 4;
  Button button = Button::kLeft;
  uint8_t modifiers = 0;
  uint16_t column = 1;
  uint16_t row = 1;
  bool operator==(const MouseEvent&) const = default;
};

// News that the file the program edits changed on disk: the host's watch
// on it (console/file_watch.h) saw a change, and woke the wait as a key
// would. Nothing more: the program reads the file again itself.
struct FileChange {
  bool operator==(const FileChange&) const = default;
};

// What the keyboard or the mouse gave, in the order they came, and the news
// of a change on disk among them.
using Input = std::variant<Key, MouseEvent, FileChange>;

struct Date {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t weekday = 0;
};

// How a device call that can wait ended: its work done, or in Ctrl-Break
// (the key, a signal that acts as it, the terminal gone). A device only
// reports a break; the console turns it into the end of the program. Once a
// device has seen a break it does nothing more, and every later call reports
// it again. Nodiscard, so that no caller lets a break pass unseen (and out
// of clang-format 14's hands, which takes the attribute for an initializer).
// clang-format off
enum class [[nodiscard]] Outcome : uint8_t { kDone, kBreak };
// clang-format on

// What a read of the keyboard gives: a key or a mouse event, or the news of
// a change on disk, or the break in their place.
struct [[nodiscard]] KeyRead {
  Outcome outcome = Outcome::kDone;
  Input input{};
};

// What can be read without waiting.
// clang-format off
enum class [[nodiscard]] Waiting : uint8_t { kNothing, kKey, kBreak };
// clang-format on

class Device {
 public:
  virtual ~Device() = default;
  // kKey: a key, a mouse event or the news of a change can be read.
  virtual Waiting KeyPending() = 0;
  // Blocks until a key, a mouse event or the news of a change arrives, or a
  // break.
  virtual KeyRead ReadKey() = 0;
  // Brings the picture up to date; called before every wait.
  virtual Outcome Present(const Frame& frame) = 0;
  virtual Outcome ToneOn(uint16_t hertz) = 0;
  virtual Outcome ToneOff() = 0;
  virtual Outcome Pause(uint16_t milliseconds) = 0;
  // The short beep of character 7.
  virtual Outcome Bell() = 0;
  virtual Date Today() = 0;
};

}  // namespace chvox
