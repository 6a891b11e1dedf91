#include "app/main_menu.h"

#include <array>

#include "console/click_map.h"
#include "console/keys.h"
#include "console/palette.h"
#include "screens/file_change.h"
#include "screens/screens.h"

namespace chvox {
namespace {

struct MenuEntry {
  uint8_t key;
  void (*screen)(State&);
};

constexpr std::array kEntries{
    MenuEntry{'1', GeneralOptionsScreen},
    MenuEntry{'2', StringSettingsScreen},
    MenuEntry{'3', TextColorScreen},
    MenuEntry{'4', BackColorScreen},
};

constexpr std::array kMenuLines{
    std::string_view{"  1) General options config \r\n"},
    std::string_view{"  2) String config \r\n"},
    std::string_view{"  3) Textcolor config \r\n"},
    std::string_view{"  4) Backgroundcolor config \r\n"},
    std::string_view{"\r\n"},
    std::string_view{"   [ESC] exits and saves \r\n"},
};

// The menu's lines start on row 5, below the two banner rows and two empty
// ones; a click on the text of a numbered line is its number.
constexpr uint8_t kFirstMenuRow = 5;
constexpr auto kClickPlaces = [] {
  std::array<ClickPlace, kEntries.size()> places{};
  for (size_t i = 0; i < kEntries.size(); ++i) {
    const std::string_view line = kMenuLines[i];
    places[i] = KeyPlace(static_cast<uint8_t>(kFirstMenuRow + i), static_cast<uint8_t>(line.find_first_not_of(' ') + 1),
                         static_cast<uint8_t>(line.find_last_not_of(" \r\n") + 1), kEntries[i].key);
  }
  return places;
}();

void DrawMenu(Console& console) {
  console.ClearScreen();
  ColorWrite(console, palette::kLightMagenta, " Configuration program for ");
  ColorWrite(console, palette::kYellow, "Chronivox 2.00\r\n");
  ColorWrite(console, palette::kLightMagenta, " A utility from ");
  ColorWrite(console, palette::kYellow, "KLV Software\r\n");
  console.SetTextColor(palette::kLightGrey);
  console.WriteText("\r\n\r\n");
  for (std::string_view line : kMenuLines) console.WriteText(line);
}

}  // namespace

void MainMenu(State& state) {
  Console& console = state.console;
  const ClicksWhileShown clicks(console, ClickMap{kClickPlaces});
  DrawMenu(console);
  const uint16_t savedRow = console.CursorRow();
  ScreenCells snapshot;
  console.ReadScreenCells(snapshot);
  do {
    // The 0 of an extended key means nothing here; its scan code is read in
    // the next pass as a key of its own. The menu shows no setting: a change
    // on disk is only taken, for the screens to show.
    state.lastKey = ReadKeyFollowingFile(state, [&] { TakeChangeOnDisk(state, state.settings); });
    for (const MenuEntry& entry : kEntries) {
      if (state.lastKey != entry.key) continue;
      entry.screen(state);
      state.lastKey = 0;
      console.WriteScreenCells(snapshot);
      console.MoveCursor(1, savedRow);
      break;
    }
  } while (state.lastKey != key_code::kEscape);
}

}  // namespace chvox
