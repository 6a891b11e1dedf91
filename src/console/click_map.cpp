/*
 * Turns one mouse event into the keys a screen's key loop would read: the wheel gives one Up or
 * Down wherever it turns, a left press the keys of the first listed place under it.
 */
#include "console/click_map.h"

#include <algorithm>
#include <cstdlib>

#include "console/keys.h"

namespace chvox {

std::vector<Key> KeysOfClick(const ClickMap& map, const MouseEvent& event) {
  using Button = MouseEvent::Button;
  if (event.modifiers != 0) return {};
  if (event.button == Button::kWheelUp) return {keys::kUp};
  if (event.button == Button::kWheelDown) return {keys::kDown};
  if (event.button != Button::kLeft) return {};
  const auto place = std::find_if(map.places.begin(), map.places.end(), [&](const ClickPlace& p) {
    return event.row == p.row && event.column >= p.firstColumn && event.column <= p.lastColumn;
  });
  if (place == map.places.end()) return {};
  if (place->code != 0) return {keys::Code(place->code)};
  if (map.currentItem == nullptr) return {};
  // From current item 2 to item 5, three Downs result.
  const int moves = place->item - *map.currentItem;
  return std::vector<Key>(static_cast<size_t>(std::abs(moves)), moves > 0 ? keys::kDown : keys::kUp);
}

}  // namespace chvox
