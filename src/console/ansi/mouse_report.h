#pragma once
// xterm's mouse reports in their SGR form (mode 1006): CSI < button ; column
// ; row, ended by M for a press and m for a release. The button field holds
// the button (0 left, 1 middle, 2 right), 4 for Shift, 8 for Alt, 16 for
// Ctrl, 32 for a motion, 64 for the wheel (64 up, 65 down) and 128 for the
// buttons past the wheel. Pure: parameters in, an event out.
#include <optional>
#include <string_view>

#include "console/device.h"

namespace chvox::mouse_report {

// `parameters` are the report's after its "<". A press of a button or a turn
// of the wheel up or down; null for a release, a motion, a button the console
// has no event for (the wheel's tilt, the buttons past it), and anything
// malformed (a field missing or extra, a number empty, not decimal or out of
// range, a cell 0).
std::optional<MouseEvent> Parse(std::string_view parameters, char final);

}  // namespace chvox::mouse_report
