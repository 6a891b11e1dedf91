#pragma once
// The colours the form kit and the settings screens draw with.
#include <cstdint>

#include "console/palette.h"

namespace chvox::form_color {
inline constexpr uint8_t kTitle = palette::kYellow;
inline constexpr uint8_t kPrompt = palette::kLightMagenta;
// The highlighted field or answer, and the others.
inline constexpr uint8_t kActive = palette::kWhite;
inline constexpr uint8_t kInactive = palette::kLightBlue;
// The shading of a field's unused length, after an active and an inactive value.
inline constexpr uint8_t kActiveShade = palette::kLightBlue;
inline constexpr uint8_t kInactiveShade = palette::kBlue;
// The help box: its frame, its explanations and the key names in them.
inline constexpr uint8_t kFrame = palette::kLightBlue;
inline constexpr uint8_t kExplanation = palette::kLightGrey;
inline constexpr uint8_t kKeyName = palette::kYellow;
}  // namespace chvox::form_color
