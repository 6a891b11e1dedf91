#pragma once
// The colour screens' shared table: a text colour and a background for each
// of the seven colour slots, which the preview paints with.
#include <array>
#include <cstdint>

namespace chvox {

// Indexed by colour slot: 1 bulletin text, 2 headings, 3 dates, 4 lines,
// 5 boxes, 6 continue-message, 7 more-message. Index 0 is unused.
enum class ColorSlot : uint8_t { kText = 1, kHeading, kDate, kLine, kBox, kContinue, kMore };

// A slot as the number that indexes the table and the form's items.
constexpr int SlotNumber(ColorSlot slot) { return static_cast<int>(slot); }
inline constexpr int kFirstColorSlot = SlotNumber(ColorSlot::kText);
inline constexpr int kLastColorSlot = SlotNumber(ColorSlot::kMore);
inline constexpr int kColorSlotCount = kLastColorSlot - kFirstColorSlot + 1;

struct ColorTable {
  std::array<int16_t, 8> fg{};
  std::array<int16_t, 8> bg{};
};

}  // namespace chvox
