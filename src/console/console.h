#pragma once
// The DOS-style 80 x 25 text console: an in-memory cell buffer with the text
// semantics of a DOS console, over a Device that shows it and supplies keys.
// A break the device reports ends the program here, as Ctrl-Break ends a DOS
// program: every call that reaches the device ends it so, except the two a
// wait that stops itself uses (PauseOrBreak, DropTypeAhead). A click reads
// as the keys it stands for on the screen shown (ClickMap).
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "console/click_map.h"
#include "console/device.h"

namespace chvox {

using ScreenCells = std::array<uint8_t, kCellBytes>;

class Console {
 public:
  explicit Console(Device& device) : device_(device) {}

  void ClearScreen();
  void MoveCursor(int column, int row);
  uint8_t CursorRow() const { return row_; }
  uint8_t CursorColumn() const { return column_; }
  void SetTextColor(uint8_t color);
  void SetBackColor(uint8_t color);
  void RestoreStartAttribute();
  // The whole attribute at once, as Attribute() gave it.
  void SetAttribute(uint8_t attribute) { attr_ = attribute; }
  void WriteText(std::string_view text);

  // Where a click stands for keys on the screen shown: no place until a
  // screen gives its own (ClicksWhileShown).
  void SetClicks(const ClickMap& map) { clicks_ = map; }
  const ClickMap& Clicks() const { return clicks_; }

  bool KeyWaiting();
  // The next typed key's code. Pasted text is ignored here: it is meant for
  // a text field, and on the menu or a screen's own keys it would act as a
  // stream of commands. News of a change on disk that comes first is kept
  // for the next of the two calls below.
  uint8_t ReadKeyCode();
  // What a read below gives: a code and, for pasted text, the number of its
  // paste (0 when typed); or in their place the news that the file the
  // program edits changed on disk (the host's watch saw it). The scan code
  // of an extended key always comes right after its 0.
  struct TextCode {
    uint8_t code = 0;
    uint8_t paste = 0;
    bool fileChanged = false;
  };
  // For the line editor, which takes pasted text as typed text.
  TextCode ReadTextCode();
  // For the loops that show settings: the next typed key's code as
  // ReadKeyCode gives it, or the news of a change.
  TextCode ReadKeyOrChange();

  void ToneOn(uint16_t hertz) { EndIfBroken(device_.ToneOn(hertz)); }
  void ToneOff() { EndIfBroken(device_.ToneOff()); }
  void Pause(uint16_t milliseconds);
  Date TodayDate() { return device_.Today(); }

  // For a wait that ends itself (the save's wait for another writer): the
  // pause, and the keys typed meanwhile read and dropped, with a break as
  // their result instead of the end of the program.
  Outcome PauseOrBreak(uint16_t milliseconds);
  Outcome DropTypeAhead();
  // Ctrl-Break: the program ends, nothing saved, with "^C" and a line break
  // and status 255 (a ProgramExit that unwinds to the host's run). Every break a
  // device reports ends here, and so does a wait that took one as its result.
  [[noreturn]] static void EndByBreak();

  void ReadScreenCells(ScreenCells& buffer) const;
  void WriteScreenCells(const ScreenCells& buffer);

  uint8_t Attribute() const { return attr_; }
  const Cells& CellsView() const { return cells_; }
  const Cell& At(int column, int row) const { return cells_[CellIndex(column, row)]; }
  Frame CurrentFrame() const { return Frame{cells_, column_, row_}; }

 private:
  void LineFeed();
  void WriteGlyph(uint8_t ch);
  // The device's steps for the calls above, with a break as their result.
  Waiting InputWaiting();
  // The next key: one a click stood for, or the device's; a click is read
  // as its keys, and one that stands for none is passed over.
  // With `takeChange`, the news of a change on disk in a key's place; else
  // the news is kept for a call that takes it.
  struct KeyOrBreak {
    Outcome outcome = Outcome::kDone;
    Key key{};
    bool fileChanged = false;
  };
  KeyOrBreak NextKey(bool takeChange);
  // The device's next key or mouse event, the picture brought up to date
  // before a wait.
  KeyRead ReadDevice();
  static void EndIfBroken(Outcome outcome) {
    if (outcome == Outcome::kBreak) EndByBreak();
  }

  Device& device_;
  Cells cells_{};
  uint8_t column_ = 1;
  uint8_t row_ = 1;
  // A terminal starts light grey on black; that is the attribute found at the cursor.
  static constexpr uint8_t kStartAttribute = 0x07;
  uint8_t attr_ = kStartAttribute;
  std::optional<uint8_t> pendingScan_;
  ClickMap clicks_;
  // The keys of the last click, still to be read.
  std::deque<Key> clickKeys_;
  // News of a change on disk read while only keys were wanted.
  bool fileChanged_ = false;
};

// A screen's click map for as long as the screen runs; the map before it
// again once it returns.
class ClicksWhileShown {
 public:
  ClicksWhileShown(Console& console, const ClickMap& map) : console_(console), before_(console.Clicks()) {
    console.SetClicks(map);
  }
  ~ClicksWhileShown() { console_.SetClicks(before_); }
  ClicksWhileShown(const ClicksWhileShown&) = delete;
  ClicksWhileShown& operator=(const ClicksWhileShown&) = delete;

 private:
  Console& console_;
  ClickMap before_;
};

// The shared helpers every screen draws with.
void ColorWrite(Console& console, uint8_t color, std::string_view text);
void Beep(Console& console);

}  // namespace chvox
