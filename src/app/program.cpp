/*
 * Carries one State through load, menu and save, keeping the settings as last read beside the
 * edited ones because the save takes both.
 */
#include "app/program.h"

#include "app/main_menu.h"
#include "console/palette.h"
#include "settings/settings_store.h"

namespace chvox {

ProgramExit RunProgram(State& state, Storage& storage, const std::string& path) {
  Console& console = state.console;
  console.SetTextColor(palette::kWhite);
  console.SetBackColor(palette::kBlack);
  console.ClearScreen();
  state.nav = NavFlags{};
  LoadSettings(console, storage, path, state.settings);
  state.lastRead = state.settings;
  // The callback holds storage and path by reference, so both must outlive every use of it through
  // state.
  state.reread = [&] { return RereadSettings(storage, path); };
  MainMenu(state);
  std::optional<std::string> warning = SaveSettings(console, storage, path, state.settings, state.lastRead);
  console.ClearScreen();
  console.SetTextColor(palette::kLightMagenta);
  console.SetBackColor(palette::kBlack);
  console.WriteText(" Bye for now... \r\n");
  console.SetTextColor(palette::kLightGrey);
  return {0, "", std::move(warning).value_or("")};
}

}  // namespace chvox
