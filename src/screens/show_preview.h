#pragma once
// The colour preview: a sample bulletin painted in the colours being edited.
#include "screens/state.h"

namespace chvox {

// Paints the sample bulletin in rows 11 to 18 in the colours of the colour
// table, with today's date and the current continue- and more-messages.
void ShowPreview(State& state);

}  // namespace chvox
