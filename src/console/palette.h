#pragma once
// The 16 colours of the text palette: their numbers (0 to 7 for text and
// background, 8 to 15 the bright text colours), the light each one is on a
// PC's colour screen, and the entry of a 256-colour terminal that comes
// closest to it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace chvox::palette {
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kLightBlue = 9;
inline constexpr uint8_t kLightCyan = 11;
inline constexpr uint8_t kLightMagenta = 13;
inline constexpr uint8_t kYellow = 14;
inline constexpr uint8_t kWhite = 15;

inline constexpr size_t kColors = 16;

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The text palette as the colour screen shows it: two thirds of full light
// (0xAA) for 1 to 7, a third (0x55) more for 8 to 15, and colour 6 brown,
// its green halved, where a terminal's own palette makes it dark yellow.
inline constexpr std::array<Rgb, kColors> kRgb{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The fixed entries of a 256-colour terminal: 16 to 231 a 6 x 6 x 6 cube over
// these levels, 232 to 255 greys from 8 in steps of 10. Entries 0 to 15 are
// the user's own palette, so the program never draws with them there.
inline constexpr int kFirstFixedEntry = 16;
inline constexpr int kFirstGrey = 232;
inline constexpr std::array<uint8_t, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

constexpr Rgb FixedEntry(int index) {
  if (index >= kFirstGrey) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - kFirstGrey));
    return {grey, grey, grey};
  }
  const int cube = index - kFirstFixedEntry;
  return {kCubeLevels[static_cast<size_t>(cube / 36)], kCubeLevels[static_cast<size_t>(cube / 6 % 6)],
          kCubeLevels[static_cast<size_t>(cube % 6)]};
}

constexpr int DistanceSquared(Rgb a, Rgb b) {
  const int red = a.red - b.red;
  const int green = a.green - b.green;
  const int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

// For each palette colour the fixed entry nearest to it in RGB; on a tie the lower one.
constexpr std::array<uint8_t, kColors> NearestFixedEntries() {
  std::array<uint8_t, kColors> nearest{};
  for (size_t color = 0; color < kColors; ++color) {
    int best = kFirstFixedEntry;
    for (int index = kFirstFixedEntry + 1; index < 256; ++index) {
      if (DistanceSquared(FixedEntry(index), kRgb[color]) < DistanceSquared(FixedEntry(best), kRgb[color]))
        best = index;
    }
    nearest[color] = static_cast<uint8_t>(best);
  }
  return nearest;
}
inline constexpr std::array<uint8_t, kColors> kNearestFixedEntry = NearestFixedEntries();

}  // namespace chvox::palette
