#pragma once
// The four settings screens; each runs until its Escape and writes its edits
// back into the current settings.
#include "screens/state.h"

namespace chvox {

void GeneralOptionsScreen(State& state);
void StringSettingsScreen(State& state);
void TextColorScreen(State& state);
void BackColorScreen(State& state);

}  // namespace chvox
