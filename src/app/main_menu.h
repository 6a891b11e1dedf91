#pragma once
// The main menu: the four settings screens, one key each.
#include "screens/state.h"

namespace chvox {

// Draws the menu once, then runs the screen of each key "1" to "4" and repaints
// the menu from its snapshot, until Escape.
void MainMenu(State& state);

}  // namespace chvox
