/*
 * Keeps the picture, cursor and attribute in memory; writing changes only these, and the device
 * gets the picture just before a wait or a pause. Reads go through NextKey, which serves a pending
 * scan code first, then kept news of a file change if the caller takes it, then queued keys, and
 * turns to the device only when the queue is empty. A break from the device ends the program,
 * except in PauseOrBreak and DropTypeAhead, which return it.
 */
#include "console/console.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "console/program_exit.h"

namespace chvox {

void Console::ClearScreen() {
  cells_.fill(Cell{' ', attr_});
  column_ = 1;
  row_ = 1;
}

void Console::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = static_cast<uint8_t>(column);
  row_ = static_cast<uint8_t>(row);
}

void Console::SetTextColor(uint8_t color) {
  // A colour above 15 means blinking: over attribute 0x17, colour 20 gives 0x94, which is text
  // colour 4, background 1 and blink.
  attr_ = static_cast<uint8_t>((attr_ & kBackgroundBits) | (color & kTextColorBits) | (color > 15 ? kBlinkBit : 0));
}

void Console::SetBackColor(uint8_t color) {
  // The mask keeps a colour above 7 out of the blink bit: 9 becomes background 1.
  attr_ = static_cast<uint8_t>((attr_ & ~kBackgroundBits) | ((color << kBackgroundShift) & kBackgroundBits));
}

void Console::RestoreStartAttribute() { attr_ = kStartAttribute & ~kBlinkBit; }

void Console::LineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  // Rows 2 to 25 move up one; the destination starts before the source, so a forward copy may
  // overlap. The new bottom row takes the current attribute.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', attr_});
}

void Console::WriteGlyph(uint8_t ch) {
  cells_[CellIndex(column_, row_)] = Cell{ch, attr_};
  if (column_ < kColumns) {
    ++column_;
    return;
  }
  // The wrap comes at once, not with the next character, so writing the bottom-right cell scrolls
  // the screen.
  column_ = 1;
  LineFeed();
}

void Console::WriteText(std::string_view text) {
  for (char c : text) {
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case 13:
        column_ = 1;
        break;
      case 10:
        LineFeed();
        break;
      case 8:
        if (column_ > 1) --column_;
        break;
      case 7:
        EndIfBroken(device_.Bell());
        break;
      default:
        WriteGlyph(ch);
    }
  }
}

Waiting Console::InputWaiting() { return pendingScan_ || !clickKeys_.empty() ? Waiting::kKey : device_.KeyPending(); }

bool Console::KeyWaiting() {
  const Waiting waiting = InputWaiting();
  if (waiting == Waiting::kBreak) EndByBreak();
  return waiting == Waiting::kKey;
}

uint8_t Console::ReadKeyCode() {
  for (;;) {
    const KeyOrBreak read = NextKey(false);
    EndIfBroken(read.outcome);
    if (read.key.paste == 0) return read.key.code;
  }
}

Console::TextCode Console::ReadTextCode() {
  const KeyOrBreak read = NextKey(true);
  EndIfBroken(read.outcome);
  return {read.key.code, read.key.paste, read.fileChanged};
}

Console::TextCode Console::ReadKeyOrChange() {
  for (;;) {
    const TextCode read = ReadTextCode();
    if (read.fileChanged || read.paste == 0) return read;
  }
}

Console::KeyOrBreak Console::NextKey(bool takeChange) {
  if (pendingScan_) {
    // This comes before all else, so that neither news nor another key gets between an extended
    // key's 0 and its scan code.
    const uint8_t scan = *pendingScan_;
    pendingScan_.reset();
    return {Outcome::kDone, Key{scan}};
  }
  // The exchange hands the news out once; without takeChange it is not evaluated and the flag
  // stays.
  if (takeChange && std::exchange(fileChanged_, false)) return {Outcome::kDone, Key{}, true};
  while (clickKeys_.empty()) {
    const KeyRead read = ReadDevice();
    if (read.outcome == Outcome::kBreak) return {Outcome::kBreak};
    if (const Key* key = std::get_if<Key>(&read.input)) {
      clickKeys_.push_back(*key);
    } else if (const MouseEvent* mouse = std::get_if<MouseEvent>(&read.input)) {
      // The queue is empty here, so the assignment loses no key; a click without keys leaves it
      // empty and the loop reads on.
      const std::vector<Key> keys = KeysOfClick(clicks_, *mouse);
      clickKeys_.assign(keys.begin(), keys.end());
    } else if (takeChange) {
      return {Outcome::kDone, Key{}, true};
    } else {
      // Several changes before the next call that takes them merge into one.
      fileChanged_ = true;
    }
  }
  const Key key = clickKeys_.front();
  clickKeys_.pop_front();
  // Pasted text is never an extended key.
  if (key.code == 0 && key.paste == 0) pendingScan_ = key.scan;
  return {Outcome::kDone, key};
}

KeyRead Console::ReadDevice() {
  // The picture reaches the device once per wait, not once per key of a burst.
  switch (device_.KeyPending()) {
    case Waiting::kBreak:
      return {Outcome::kBreak};
    case Waiting::kNothing:
      if (device_.Present(CurrentFrame()) == Outcome::kBreak) return {Outcome::kBreak};
      break;
    case Waiting::kKey:
      break;
  }
  return device_.ReadKey();
}

void Console::Pause(uint16_t milliseconds) { EndIfBroken(PauseOrBreak(milliseconds)); }

Outcome Console::PauseOrBreak(uint16_t milliseconds) {
  // What was drawn since the last wait must be on the screen while the pause lasts.
  if (device_.Present(CurrentFrame()) == Outcome::kBreak) return Outcome::kBreak;
  return device_.Pause(milliseconds);
}

// Clicks too, read from the device and never made keys: a click that stands
// for none must not leave this waiting for a key.
Outcome Console::DropTypeAhead() {
  pendingScan_.reset();
  clickKeys_.clear();
  for (;;) {
    const Waiting waiting = device_.KeyPending();
    if (waiting != Waiting::kKey) return waiting == Waiting::kBreak ? Outcome::kBreak : Outcome::kDone;
    if (device_.ReadKey().outcome == Outcome::kBreak) return Outcome::kBreak;
  }
}

// The type-ahead is the device's to drop, as it reports the break.
void Console::EndByBreak() { EndProgram(255, "^C\n"); }

void Console::ReadScreenCells(ScreenCells& buffer) const {
  // Characters and attributes alternate: cell 0 fills bytes 0 and 1, cell 1 bytes 2 and 3.
  for (size_t i = 0; i < cells_.size(); ++i) {
    buffer[2 * i] = cells_[i].ch;
    buffer[2 * i + 1] = cells_[i].attr;
  }
}

void Console::WriteScreenCells(const ScreenCells& buffer) {
  for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = Cell{buffer[2 * i], buffer[2 * i + 1]};
}

void ColorWrite(Console& console, uint8_t color, std::string_view text) {
  console.SetTextColor(color);
  console.SetBackColor(0);
  console.WriteText(text);
}

void Beep(Console& console) {
  console.ToneOn(1000);
  console.Pause(200);
  console.ToneOff();
}

}  // namespace chvox
