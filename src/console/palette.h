#pragma once
// The 16 colours of the text palette by their numbers: 0 to 7 for text and
// background, 8 to 15 the bright text colours.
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
}  // namespace chvox::palette
