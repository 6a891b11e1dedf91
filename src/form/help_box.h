#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

namespace chvox {

struct HelpSegment {
  std::string_view text;
  uint8_t colour;  // 7 for explanations, 14 for key names
};

struct HelpLine {
  std::span<const HelpSegment> segments;
  uint8_t closingBlanks;  // makes the row 79 columns wide
};

// The framed key help in rows 21 to 24.
void HelpBox(Console& console, const HelpLine& line1, const HelpLine& line2);

}  // namespace chvox
