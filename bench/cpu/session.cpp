/*
 * Builds the key script for the benchmarks and plays it through the program's menu on a device
 * that renders each presented frame. The helpers append one screen's visit at a time to a single
 * list, relying on the first-run settings that RunSession applies before opening the menu.
 * RenderingDevice queues the whole list up front, and FloorCells supplies a fixed picture for the
 * full-frame measurements.
 */
#include "cpu/session.h"

#include "app/main_menu.h"
#include "screens/state.h"
#include "settings/store/settings_record.h"
#include "text/cp437.h"

extern "C" {
#include "floors/floor_pattern.h"
}

namespace chvox::bench {
namespace {

using namespace keys;

void Add(std::vector<Key>& keys, Key key, int times = 1) {
  for (int i = 0; i < times; ++i) keys.push_back(key);
}

void Add(std::vector<Key>& keys, std::string_view text) {
  for (char c : text) keys.push_back(Key{static_cast<uint8_t>(c), 0});
}

// The settings are the first-run defaults: answers No, counts "0" and "24",
// a path of 13 characters, ANSI character "%".
void GeneralOptions(std::vector<Key>& keys) {
  Add(keys, "1yn");
  Add(keys, kDown);
  Add(keys, "yn");
  Add(keys, kDown);  // the first count
  Add(keys, "12");
  Add(keys, kBackspace, 2);
  Add(keys, kDown);  // rows before more
  Add(keys, kBackspace);
  Add(keys, "4");
  Add(keys, kDown);  // the path
  Add(keys, "abc");
  Add(keys, kBackspace, 3);
  Add(keys, kDown);  // the ANSI character, a full field
  // The full field must be emptied first, or the next character would beep.
  Add(keys, kBackspace);
  Add(keys, "%");
  Add(keys, kDown);   // round to the first answer
  Add(keys, kUp, 6);  // and back up through every item to it
  Add(keys, kEscape);
}

void StringSettings(std::vector<Key>& keys) {
  // The 2 opens the screen from the menu; the other 11 characters go with the 11 backspaces below.
  Add(keys, "2hello world");
  Add(keys, kBackspace, 11);
  Add(keys, kDown);
  Add(keys, "abc");
  Add(keys, kBackspace, 3);
  Add(keys, kDown, 2);
  Add(keys, kUp, 3);
  Add(keys, kEscape);
}

void ColourScreen(std::vector<Key>& keys, char menuKey, int colors) {
  Add(keys, std::string_view(&menuKey, 1));
  Add(keys, kDown, 7);
  Add(keys, kRight, colors);
  Add(keys, kLeft, colors);
  Add(keys, kDown);
  Add(keys, kRight, 3);
  Add(keys, kLeft, 3);
  Add(keys, kUp);
  Add(keys, kAltD);
  Add(keys, kEscape);
}

}  // namespace

// A round is 32 + 36 + 50 + 34 = 152 keys, so 30 rounds give 4561 with the closing Escape; zero
// rounds give that Escape alone.
std::vector<Key> SessionKeys(int rounds) {
  std::vector<Key> keys;
  for (int round = 0; round < rounds; ++round) {
    GeneralOptions(keys);
    StringSettings(keys);
    ColourScreen(keys, '3', 16);
    ColourScreen(keys, '4', 8);
  }
  Add(keys, kEscape);
  return keys;
}

TerminalCapabilities XtermCapabilities() {
  TerminalCapabilities caps;
  caps.colors = ColorForm::kFixed256;
  caps.utf8 = true;
  caps.backColorErase = true;
  caps.lastCellScrolls = false;
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?12l\x1b[?25h\x1b[3 q";
  return caps;
}

RenderingDevice::RenderingDevice(const std::vector<Key>& keys) : renderer_(XtermCapabilities()) {
  for (Key key : keys) keys_.Press(key);
}

Outcome RenderingDevice::Present(const Frame& frame) {
  const Outcome outcome = keys_.Present(frame);
  // Replaced on each frame, so only the byte count grows over a session.
  out_ = renderer_.Render(frame);
  bytes_ += out_.size();
  return outcome;
}

void RunSession(Device& device) {
  State state(device);
  ApplyFirstRunDefaults(state.settings);
  Console& console = state.console;
  console.SetTextColor(15);
  console.SetBackColor(0);
  console.ClearScreen();
  MainMenu(state);
}

Cells FloorCells() {
  Cells cells;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const floor_cell cell = floor_cell_at(column, row);
      // Cells count from 1 here, the pattern from 0. The foreground takes the low four bits and
      // the background those above: 15 on 1 gives 31.
      cells[CellIndex(column + 1, row + 1)] =
          Cell{cp437::FromUnicode(cell.code).value_or('?'), static_cast<uint8_t>(cell.fg | (cell.bg << 4))};
    }
  }
  return cells;
}

}  // namespace chvox::bench
