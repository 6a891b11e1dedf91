#pragma once
// The help box on rows 21 to 24: what each key does on the current screen.
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "form/form_colors.h"

namespace chvox {

struct HelpSegment {
  std::string_view text;
  uint8_t color;
};

// A part of a help row: an explanation, or the name of a key.
constexpr HelpSegment Explanation(std::string_view text) { return {text, form_color::kExplanation}; }
constexpr HelpSegment KeyName(std::string_view text) { return {text, form_color::kKeyName}; }

using HelpLine = std::span<const HelpSegment>;

// The framed key help in rows 21 to 24; each content row is padded with
// blanks to the frame's closing column.
void HelpBox(Console& console, HelpLine line1, HelpLine line2);

}  // namespace chvox
