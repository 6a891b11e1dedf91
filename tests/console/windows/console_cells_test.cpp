/*
 * Checks how DOS cells become console cells and how the blink is timed. BlinkAt turns an elapsed
 * time into a phase, the same value ToConsoleCell and ToConsoleCells take to show or hide blinking
 * text, and AnyBlinking tells whether a frame has any such text. Time is passed in as a number, so
 * no test waits.
 */
#include "console/windows/console_cells.h"

#include <gtest/gtest.h>

#include <chrono>

#include "console/windows/blink_clock.h"

namespace chvox::windows {
namespace {

using namespace std::chrono_literals;

// The DOS attribute's bits 0-6 are the console's; bit 7 blinks, and the
// console's bit 7 (a bright background) is never set.
TEST(WindowsConsoleCells, GlyphsAndAttributes) {
  struct Case {
    const char* name;
    Cell cell;
    BlinkPhase phase;
    ConsoleCell expected;
  };
  // Hiding keeps the glyph and paints it in its own background: 0x9E has background 1, giving
  // 0x11, and 0xF4 has 7, giving 0x77. 0x7F stays as it is even in the hidden phase, because its
  // bit 7 is clear.
  const Case cases[] = {
      {"light grey on black", {'A', 0x07}, BlinkPhase::kShown, {u'A', 0x07}},
      {"white on blue", {'x', 0x1F}, BlinkPhase::kShown, {u'x', 0x1F}},
      {"every bit but blink", {'x', 0x7F}, BlinkPhase::kHidden, {u'x', 0x7F}},
      {"a box corner", {0xC9, 0x1E}, BlinkPhase::kShown, {u'\u2554', 0x1E}},
      {"a shade", {0xB1, 0x07}, BlinkPhase::kShown, {u'\u2592', 0x07}},
      {"code 0 is blank", {0, 0x07}, BlinkPhase::kShown, {u' ', 0x07}},
      {"a control code's glyph", {1, 0x07}, BlinkPhase::kShown, {u'\u263A', 0x07}},
      {"an accented letter", {130, 0x07}, BlinkPhase::kShown, {u'\u00E9', 0x07}},
      {"blinking, shown", {'B', 0x9E}, BlinkPhase::kShown, {u'B', 0x1E}},
      {"blinking, hidden in its background", {'B', 0x9E}, BlinkPhase::kHidden, {u'B', 0x11}},
      {"blinking bright text on black, hidden", {'B', 0x8F}, BlinkPhase::kHidden, {u'B', 0x00}},
      {"blinking on light grey, hidden", {'B', 0xF4}, BlinkPhase::kHidden, {u'B', 0x77}},
  };
  for (const Case& c : cases) EXPECT_EQ(ToConsoleCell(c.cell, c.phase), c.expected) << c.name;
}

TEST(WindowsConsoleCells, AFrameAndWhetherAnythingInItBlinks) {
  Cells cells{};
  ConsoleCells out;
  ToConsoleCells(cells, BlinkPhase::kHidden, out);
  EXPECT_EQ(out.front(), (ConsoleCell{u' ', 0x07}));
  EXPECT_FALSE(AnyBlinking(cells));
  // 0xCE has bit 7 set over background 4, so it hides as 0x44. Using the last cell shows that both
  // the conversion and the search reach the end of the frame; its neighbour must stay untouched.
  cells.back() = Cell{'Z', 0xCE};
  ToConsoleCells(cells, BlinkPhase::kHidden, out);
  EXPECT_EQ(out.back(), (ConsoleCell{u'Z', 0x44}));
  EXPECT_EQ(out[out.size() - 2], (ConsoleCell{u' ', 0x07}));
  EXPECT_TRUE(AnyBlinking(cells));
}

// 16 frames shown, 16 hidden, at 70 frames a second.
TEST(BlinkClock, PhasesOfAVgaBlink) {
  struct Case {
    std::chrono::nanoseconds since;
    BlinkPhase phase;
    std::chrono::nanoseconds left;
  };
  const std::chrono::nanoseconds phase = kBlinkPhaseLength;
  // A phase includes its start but not its end: at exactly one phase the text is already hidden,
  // with a full phase left, so the remaining time here is never zero. 101 phases is an odd number,
  // hence hidden, with 5 ms of that phase gone.
  const Case cases[] = {
      {0ns, BlinkPhase::kShown, phase},
      {1ms, BlinkPhase::kShown, phase - 1ms},
      {phase - 1ns, BlinkPhase::kShown, 1ns},
      {phase, BlinkPhase::kHidden, phase},
      {2 * phase - 1ns, BlinkPhase::kHidden, 1ns},
      {2 * phase, BlinkPhase::kShown, phase},
      {101 * phase + 5ms, BlinkPhase::kHidden, phase - 5ms},
  };
  for (const Case& c : cases) {
    const BlinkState state = BlinkAt(c.since);
    EXPECT_EQ(state.phase, c.phase) << c.since.count();
    EXPECT_EQ(state.untilChange, c.left) << c.since.count();
  }
  // About 2.2 blinks a second.
  EXPECT_GT(kBlinkPhaseLength, 220ms);
  // 16 frames at 70 a second last about 228.6 ms, between the two bounds.
  EXPECT_LT(kBlinkPhaseLength, 235ms);
}

}  // namespace
}  // namespace chvox::windows
