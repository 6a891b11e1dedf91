#pragma once
// When a blinking cell shows: as a VGA blinks text, 16 frames shown and 16
// hidden at 70 frames a second (about two blinks a second), every blinking
// cell in step, counted from when the program took the screen.
#include <chrono>

#include "console/windows/console_cells.h"

namespace chvox::windows {

inline constexpr std::chrono::microseconds kBlinkPhaseLength{16'000'000 / 70};

struct BlinkState {
  BlinkPhase phase = BlinkPhase::kShown;
  std::chrono::nanoseconds untilChange{};  // how long this phase still lasts
};

constexpr BlinkState BlinkAt(std::chrono::nanoseconds sinceStart) {
  const std::chrono::nanoseconds length = kBlinkPhaseLength;
  const auto phases = sinceStart.count() < 0 ? 0 : sinceStart / length;
  return BlinkState{phases % 2 == 0 ? BlinkPhase::kShown : BlinkPhase::kHidden, length * (phases + 1) - sinceStart};
}

}  // namespace chvox::windows
