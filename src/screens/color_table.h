#pragma once
#include <array>
#include <cstdint>

namespace chvox {

// Indexed by colour slot: 1 bulletin text, 2 headings, 3 dates, 4 lines,
// 5 boxes, 6 continue-message, 7 more-message. Index 0 is unused.
enum class ColorSlot : uint8_t { Text = 1, Heading, Date, Line, Box, Continue, More };

struct ColorTable {
  std::array<int16_t, 8> fg{};
  std::array<int16_t, 8> bg{};
};

}  // namespace chvox
