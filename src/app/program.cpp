#include "app/program.h"

#include "app/main_menu.h"
#include "settings/settings_store.h"

namespace chvox {

int RunProgram(State& state, FileSystem& files) {
  Console& console = state.console;
  console.SetTextColor(15);
  console.SetBackColor(0);
  console.ClearScreen();
  state.nav = NavFlags{};
  LoadSettings(console, files, state.settings);
  MainMenu(state);
  SaveSettings(files, state.settings);
  console.ClearScreen();
  console.SetTextColor(13);
  console.SetBackColor(0);
  console.WriteText(" Bye for now... \r\n");
  console.SetTextColor(7);
  return 0;
}

}  // namespace chvox
