#include "console/ansi/mouse_report.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace chvox::mouse_report {
namespace {

constexpr uint32_t kButtonBits = 3;
constexpr uint32_t kShiftBit = 4;
constexpr uint32_t kAltBit = 8;
constexpr uint32_t kCtrlBit = 16;
constexpr uint32_t kMotionBit = 32;
constexpr uint32_t kWheelBit = 64;
constexpr uint32_t kMoreButtonsBit = 128;
// The largest button field (every bit above) and the largest cell: a window
// has no more columns or rows than 16 bits count.
constexpr uint32_t kLargestButton = 255;
constexpr uint32_t kLargestCell = UINT16_MAX;

// The three fields, each a decimal number of at most five digits.
std::optional<std::array<uint32_t, 3>> Fields(std::string_view parameters) {
  std::array<uint32_t, 3> fields{};
  for (size_t i = 0; i < fields.size(); ++i) {
    const size_t end = std::min(parameters.find(';'), parameters.size());
    const std::string_view digits = parameters.substr(0, end);
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    for (char c : digits) fields[i] = fields[i] * 10 + static_cast<uint32_t>(c - '0');
    const bool last = i + 1 == fields.size();
    // A separator after the last field, or none before the next: no report.
    if (last != (end == parameters.size())) return std::nullopt;
    parameters.remove_prefix(last ? end : end + 1);
  }
  return fields;
}

// The button or the wheel's turn the field names without its modifiers.
std::optional<MouseEvent::Button> ButtonOf(uint32_t field) {
  if (field & (kMotionBit | kMoreButtonsBit)) return std::nullopt;
  const uint32_t button = field & kButtonBits;
  if (field & kWheelBit) {
    if (button > 1) return std::nullopt;  // tilted left or right
    return button == 0 ? MouseEvent::Button::kWheelUp : MouseEvent::Button::kWheelDown;
  }
  constexpr std::array kButtons{MouseEvent::Button::kLeft, MouseEvent::Button::kMiddle, MouseEvent::Button::kRight};
  return button < kButtons.size() ? std::optional(kButtons[button]) : std::nullopt;
}

uint8_t ModifiersOf(uint32_t field) {
  return static_cast<uint8_t>((field & kShiftBit ? MouseEvent::kShift : 0) | (field & kAltBit ? MouseEvent::kAlt : 0) |
                              (field & kCtrlBit ? MouseEvent::kCtrl : 0));
}

}  // namespace

std::optional<MouseEvent> Parse(std::string_view parameters, char final) {
  if (final != 'M' && final != 'm') return std::nullopt;
  const std::optional<std::array<uint32_t, 3>> fields = Fields(parameters);
  if (!fields) return std::nullopt;
  const auto [field, column, row] = *fields;
  if (field > kLargestButton || column == 0 || row == 0 || column > kLargestCell || row > kLargestCell)
    return std::nullopt;
  const std::optional<MouseEvent::Button> button = ButtonOf(field);
  // A release is read whole and dropped: the press acted.
  if (!button || final == 'm') return std::nullopt;
  return MouseEvent{*button, ModifiersOf(field), static_cast<uint16_t>(column), static_cast<uint16_t>(row)};
}

}  // namespace chvox::mouse_report
