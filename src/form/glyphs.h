#pragma once
// Code page 437 bytes of the frame and shade characters.
#include <cstdint>

namespace chvox::glyph {
inline constexpr char kShade = '\xB2';        // ▓
inline constexpr char kTopLeft = '\xDA';      // ┌
inline constexpr char kHorizontal = '\xC4';   // ─
inline constexpr char kTopRight = '\xBF';     // ┐
inline constexpr char kVertical = '\xB3';     // │
inline constexpr char kBottomLeft = '\xC0';   // └
inline constexpr char kBottomRight = '\xD9';  // ┘
inline constexpr char kLeftTee = '\xB4';      // ┤
inline constexpr char kRightTee = '\xC3';     // ├
}  // namespace chvox::glyph
