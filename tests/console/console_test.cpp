/*
 * Drives a Console over a ScriptedDevice, which plays back keys, pastes, disk changes and breaks,
 * and records the bells, tones, pauses and presents asked of it. Output tests write text and then
 * read the cells back; input tests fill the script first and compare what successive reads return.
 * Columns and rows count from 1 on a screen of 80 by 25, and an attribute byte holds text colour,
 * background and blink. A break in the script ends the program by a thrown ProgramExit, except in
 * the two calls that return an Outcome instead.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "console/program_exit.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AttrAt;
using test::TrimmedRow;

// row1 belongs to startRow even when the cursor ends lower down. Leading blanks are part of the
// expected strings, trailing ones are trimmed off.
struct WriteCase {
  const char* name;
  int startColumn, startRow;
  std::string text;
  int column, row;         // cursor afterwards
  std::string row1, row2;  // trimmed text of the start row and the one below
};

class WriteTextTest : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteTextTest, MovesTheCursorAndLeavesTheGlyphs) {
  const WriteCase& c = GetParam();
  ScriptedDevice device;
  Console console(device);
  // The rows are compared whole, so cells the text does not touch have to be blank beforehand.
  console.ClearScreen();
  console.MoveCursor(c.startColumn, c.startRow);
  console.WriteText(c.text);
  EXPECT_EQ(console.CursorColumn(), c.column);
  EXPECT_EQ(console.CursorRow(), c.row);
  EXPECT_EQ(TrimmedRow(console, c.startRow), c.row1);
  // The last row has no row below it to read, so row2 goes unchecked there.
  if (c.startRow < kRows) {
    EXPECT_EQ(TrimmedRow(console, c.startRow + 1), c.row2);
  }
}

// CarriageReturn, traced: from column 5 "ab" fills 5 and 6, CR goes back to column 1, X lands
// there and the cursor ends at 2, giving "X   ab". LineFeedKeepsColumn: 'a' at column 3 leaves the
// cursor at 4, the line feed changes the row alone, so 'b' lands at column 4 of row 3. The case
// names become test names, for which GoogleTest takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Controls, WriteTextTest,
    testing::Values(WriteCase{"Plain", 1, 1, "abc", 4, 1, "abc", ""},
                    WriteCase{"CarriageReturn", 5, 2, "ab\rX", 2, 2, "X   ab", ""},
                    WriteCase{"LineFeedKeepsColumn", 3, 2, "a\nb", 5, 3, "  a", "   b"},
                    WriteCase{"BackspaceErasesNothing", 1, 1, "ab\bX", 3, 1, "aX", ""},
                    WriteCase{"BackspaceStopsAtColumnOne", 1, 1, "\b\bA", 2, 1, "A", ""},
                    WriteCase{"BellWritesNothing", 1, 1, "a\ab", 3, 1, "ab", ""},
                    WriteCase{"WrapAfterColumn80", 79, 1, "xyz", 2, 2, std::string(78, ' ') + "xy", "z"},
                    WriteCase{"Column80MovesOnAtOnce", 80, 4, "q", 1, 5, std::string(79, ' ') + "q", ""},
                    WriteCase{"ControlGlyphsShow", 1, 1, std::string("\x1b\x01\x9b", 3), 4, 1,
                              std::string("\x1b\x01\x9b", 3), ""}),
    [](const testing::TestParamInfo<WriteCase>& p) { return std::string(p.param.name); });

// The line feed on row 25 moves the picture up by one: "bottom" goes to row 24 and "top" leaves
// the screen. The colours are changed after both words are written, so the new row can have got
// them from the scroll alone.
TEST(ConsoleTest, MovingDownFromRow25ScrollsWithABlankRowInTheCurrentAttribute) {
  ScriptedDevice device;
  Console console(device);
  console.ClearScreen();
  console.WriteText("top");
  console.MoveCursor(1, 25);
  console.WriteText("bottom");
  console.SetTextColor(14);
  console.SetBackColor(1);
  console.WriteText("\r\n");
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(TrimmedRow(console, 24), "bottom");
  EXPECT_EQ(TrimmedRow(console, 1), "");
  // 0x1E is background 1 in the high half and text colour 14 in the low half. Checking columns 1
  // and 80 shows that the blank row is filled from edge to edge.
  EXPECT_EQ(AttrAt(console, 1, 25), 0x1E);
  EXPECT_EQ(AttrAt(console, 80, 25), 0x1E);
}

// Column 80 wraps as soon as it is written, so the cell at (80, 25) scrolls at once, without
// waiting for another character: Z is found on row 24 and the cursor stands at the start of an
// empty row 25.
TEST(ConsoleTest, WritingTheBottomRightCellScrolls) {
  ScriptedDevice device;
  Console console(device);
  console.ClearScreen();
  console.WriteText("first");
  console.MoveCursor(80, 25);
  console.WriteText("Z");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(console.At(80, 24).ch, 'Z');
  EXPECT_EQ(TrimmedRow(console, 25), "");
}

TEST(ConsoleTest, BellRingsTheDeviceOncePerCode7) {
  ScriptedDevice device;
  Console console(device);
  console.WriteText("\a\a");
  // Asserted, not expected, because the next line indexes the list.
  ASSERT_EQ(device.Events().size(), 2u);
  EXPECT_EQ(device.Events()[0].kind, ScriptedDevice::EventKind::Bell);
}

struct AttrCase {
  uint8_t startAttr;
  bool text;  // SetTextColor, else SetBackColor
  uint8_t color;
  uint8_t expected;
};

// Setting the text colour replaces the low four bits and the blink bit and keeps the background;
// bit 4 of the colour is the blink, higher bits are ignored. So 0x8F with 5 gives 0x05, the blink
// gone. Setting the background replaces bits 4 to 6 and keeps the blink: 0x8E with 7 gives 0x80 +
// 0x70 + 0x0E = 0xFE.
TEST(ConsoleTest, ColourRulesOfTheAttributeByte) {
  const AttrCase cases[] = {
      {0x07, true, 14, 0x0E}, {0x17, true, 15, 0x1F}, {0x07, true, 16, 0x80},   // 16: black, blinking
      {0x07, true, 31, 0x8F}, {0x8F, true, 5, 0x05},  {0x07, true, 255, 0x8F},  // -1 as a byte: blinking white
      {0x07, false, 1, 0x17}, {0x9F, false, 9, 0x9F}, {0x1F, false, 0, 0x0F},   // background keeps low 3 bits
      {0x8E, false, 7, 0xFE},
  };
  for (const AttrCase& c : cases) {
    ScriptedDevice device;
    Console console(device);
    // The start attribute is built through the setters under test. For 0x9F: text 15, background
    // 1, then text 15 + 16 to switch the blink on. The assertion below stops the test if this did
    // not give the wanted start.
    console.SetTextColor(c.startAttr & 0x0F);
    console.SetBackColor(static_cast<uint8_t>((c.startAttr >> 4) & 7));
    if (c.startAttr & 0x80) console.SetTextColor(static_cast<uint8_t>((c.startAttr & 0x0F) | 0x10));
    ASSERT_EQ(console.Attribute(), c.startAttr);
    if (c.text)
      console.SetTextColor(c.color);
    else
      console.SetBackColor(c.color);
    EXPECT_EQ(console.Attribute(), c.expected) << "start " << int(c.startAttr) << " colour " << int(c.color);
  }
}

TEST(ConsoleTest, RestoreStartAttributeIsLightGreyOnBlackWithoutBlink) {
  ScriptedDevice device;
  Console console(device);
  // 30 is colour 14 plus 16 for blink, so text, background and blink all differ from the start
  // attribute before it is restored.
  console.SetTextColor(30);
  console.SetBackColor(5);
  console.RestoreStartAttribute();
  EXPECT_EQ(console.Attribute(), 0x07);
}

TEST(ConsoleTest, ClearScreenUsesTheCurrentAttributeAndHomesTheCursor) {
  ScriptedDevice device;
  Console console(device);
  console.MoveCursor(40, 12);
  console.SetBackColor(4);
  console.ClearScreen();
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 1);
  // Background 4 over the text colour 7 that the console starts with; the far corner shows that
  // the fill reaches the end of the screen.
  EXPECT_EQ(AttrAt(console, 80, 25), 0x47);
  EXPECT_EQ(console.At(80, 25).ch, ' ');
}

TEST(ConsoleTest, MoveCursorOffTheScreenLeavesItUnmoved) {
  ScriptedDevice device;
  Console console(device);
  console.MoveCursor(10, 5);
  // A position is refused as a whole, not clamped: with {81, 5} or {10, 26} one coordinate is
  // valid, and still neither changes.
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}}) {
    console.MoveCursor(column, row);
    EXPECT_EQ(console.CursorColumn(), 10);
    EXPECT_EQ(console.CursorRow(), 5);
  }
  console.MoveCursor(80, 25);
  EXPECT_EQ(console.CursorColumn(), 80);
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST(ConsoleTest, ScreenCellsAreCharacterThenAttributeRowByRowAndRoundTrip) {
  ScriptedDevice device;
  Console console(device);
  console.ClearScreen();
  console.MoveCursor(2, 1);
  ColorWrite(console, 14, "A");
  console.MoveCursor(1, 2);
  ColorWrite(console, 9, "B");
  ScreenCells cells;
  console.ReadScreenCells(cells);
  // A cell's character is at (row - 1) * 160 + (column - 1) * 2 and its attribute one byte later:
  // column 2 of row 1 is at 2, column 1 of row 2 at 160.
  EXPECT_EQ(cells[2], 'A');
  EXPECT_EQ(cells[3], 0x0E);
  EXPECT_EQ(cells[160], 'B');
  EXPECT_EQ(cells[161], 0x09);

  // The screen is wiped and the cursor parked elsewhere, so the picture read back can come from
  // the buffer alone, and a write of cells that moved the cursor would show.
  console.MoveCursor(7, 9);
  console.ClearScreen();
  console.MoveCursor(30, 20);
  console.WriteScreenCells(cells);
  EXPECT_EQ(console.CursorColumn(), 30);
  EXPECT_EQ(console.CursorRow(), 20);
  ScreenCells again;
  console.ReadScreenCells(again);
  EXPECT_EQ(again, cells);
}

TEST(ConsoleTest, ExtendedKeyGivesZeroThenItsScanCode) {
  ScriptedDevice device;
  device.Press(keys::kUp).Type("a");
  Console console(device);
  // One press of Up takes two reads. KeyWaiting has to count the half-read key too, or a caller
  // that polls would leave 72 behind to be taken later for the letter H.
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKeyCode(), 0);
  EXPECT_TRUE(console.KeyWaiting());  // the scan code is still unread
  EXPECT_EQ(console.ReadKeyCode(), 72);
  EXPECT_EQ(console.ReadKeyCode(), 'a');
  EXPECT_FALSE(console.KeyWaiting());
}

// News of a change on disk comes to the reads that take it, in its place
// among the keys; a read of keys alone keeps it for the next that takes it,
// and an extended key's scan code comes before it all the same.
TEST(ConsoleTest, NewsOfAChangeOnDiskGoesToTheReadsThatTakeIt) {
  using Read = std::function<Console::TextCode(Console&)>;
  // ReadKeyCode returns a bare code; wrapping it in a TextCode lets the three kinds of read share
  // one table.
  const Read key = [](Console& c) { return Console::TextCode{c.ReadKeyCode()}; };
  const Read keyOrChange = [](Console& c) { return c.ReadKeyOrChange(); };
  const Read text = [](Console& c) { return c.ReadTextCode(); };
  struct Expected {
    Read read;
    uint8_t code;
    uint8_t paste;
    // Code 0 also opens an extended key, so this flag is what tells a change on disk from one.
    bool fileChanged;
  };
  struct Case {
    const char* name;
    std::function<void(ScriptedDevice&)> script;
    std::vector<Expected> reads;
  };
  // AfterTheScanCode, traced: the plain read passes over the change and returns the 0 of Up; the
  // next read takes changes, yet returns 72 first, and the change follows. A paste is skipped by
  // ReadKeyOrChange but returned by ReadTextCode, with its paste number.
  const Case cases[] = {
      {"InItsPlace",
       [](ScriptedDevice& d) { d.Type("a").ChangeOnDisk().Type("b"); },
       {{keyOrChange, 'a', 0, false}, {keyOrChange, 0, 0, true}, {keyOrChange, 'b', 0, false}}},
      {"KeptPastAReadOfKeys",
       [](ScriptedDevice& d) { d.ChangeOnDisk().Type("a"); },
       {{key, 'a', 0, false}, {keyOrChange, 0, 0, true}}},
      {"AfterTheScanCode",
       [](ScriptedDevice& d) { d.ChangeOnDisk().Press(keys::kUp); },
       {{key, 0, 0, false}, {keyOrChange, 72, 0, false}, {keyOrChange, 0, 0, true}}},
      {"PastPastedText", [](ScriptedDevice& d) { d.Paste("xy").ChangeOnDisk(); }, {{keyOrChange, 0, 0, true}}},
      {"AmongTextForTheLineEditor",
       [](ScriptedDevice& d) { d.Paste("x").ChangeOnDisk().Type("y"); },
       {{text, 'x', 1, false}, {text, 0, 0, true}, {text, 'y', 0, false}}},
      {"OnceForOneChange",
       [](ScriptedDevice& d) { d.ChangeOnDisk().Type("a"); },
       {{keyOrChange, 0, 0, true}, {keyOrChange, 'a', 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDevice device;
    c.script(device);
    Console console(device);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      const Console::TextCode got = c.reads[i].read(console);
      EXPECT_EQ(got.code, c.reads[i].code) << "read " << i;
      EXPECT_EQ(got.paste, c.reads[i].paste) << "read " << i;
      EXPECT_EQ(got.fileChanged, c.reads[i].fileChanged) << "read " << i;
    }
    EXPECT_EQ(device.KeysLeft(), 0u);
    // The script's end, and no news left over.
    const Console::TextCode end = console.ReadKeyOrChange();
    // An exhausted script reads as Escape. A change still held would have come before it, with
    // fileChanged set.
    EXPECT_EQ(end.code, key_code::kEscape);
    EXPECT_FALSE(end.fileChanged);
  }
}

TEST(ConsoleTest, PresentsOncePerWaitNotOncePerBufferedKey) {
  ScriptedDevice device;
  device.Type("abc");
  Console console(device);
  for (int i = 0; i < 3; ++i) console.ReadKeyCode();
  EXPECT_EQ(device.PresentCount(), 0);  // keys were waiting: nothing to wait for
  console.ReadKeyCode();                // the script is empty: a real wait
  EXPECT_EQ(device.PresentCount(), 1);
}

TEST(ConsoleTest, BeepIsA1000HertzToneFor200Milliseconds) {
  ScriptedDevice device;
  Console console(device);
  Beep(console);
  using E = ScriptedDevice::EventKind;
  // The order matters: the pause lies between switching the tone on and off, or it would have no
  // length.
  const std::vector<ScriptedDevice::Event> expected{{E::ToneOn, 1000}, {E::Pause, 200}, {E::ToneOff, 0}};
  EXPECT_EQ(device.Events(), expected);
  EXPECT_EQ(device.BeepCount(), 1);
  EXPECT_EQ(device.PresentCount(), 1);  // the picture is current while the tone sounds
}

TEST(ConsoleTest, ColorWriteSetsTextColourAndBlackBackground) {
  ScriptedDevice device;
  Console console(device);
  console.SetBackColor(3);
  // The background set before is replaced by black, and the new attribute stays in force after the
  // write.
  ColorWrite(console, 13, "x");
  EXPECT_EQ(AttrAt(console, 1, 1), 0x0D);
  EXPECT_EQ(console.Attribute(), 0x0D);
}

// How a call ended the program, if it did.
std::optional<ProgramExit> EndOf(const std::function<void()>& call) {
  // Another kind of exception is not caught here and passes on to the test.
  try {
    call();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

// Whatever call of the console meets the break the device reports ends the
// program there as Ctrl-Break does; the keys typed before it are read first.
TEST(ConsoleBreak, EveryCallThatMeetsABreakEndsTheProgramAsCtrlBreak) {
  struct Call {
    const char* name;
    std::function<void(Console&)> make;
  };
  const Call calls[] = {
      {"ReadKeyCode", [](Console& c) { c.ReadKeyCode(); }}, {"ReadTextCode", [](Console& c) { c.ReadTextCode(); }},
      {"KeyWaiting", [](Console& c) { c.KeyWaiting(); }},   {"Pause", [](Console& c) { c.Pause(10); }},
      {"Bell", [](Console& c) { c.WriteText("\a"); }},      {"Beep", [](Console& c) { Beep(c); }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    ScriptedDevice device;
    // The three reads below use up Up and 'a', so the call under test is the first to meet the
    // break; 'b' behind it is the one key left over.
    device.Press(keys::kUp).Type("a").Break().Type("b");
    Console console(device);
    EXPECT_EQ(console.ReadKeyCode(), 0);
    EXPECT_EQ(console.ReadKeyCode(), 72);
    EXPECT_EQ(console.ReadKeyCode(), 'a');
    const std::optional<ProgramExit> exit = EndOf([&] { call.make(console); });
    // The checks below dereference the result, so a call that returned normally has to stop the
    // test here.
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 255);
    EXPECT_EQ(exit->standardOutput, "^C\n");
    EXPECT_EQ(exit->standardError, "");
    EXPECT_EQ(device.KeysLeft(), 1U);  // nothing past the break is read
    // Pause, Bell and Beep meet the break before they reach the device: no sound or pause is
    // recorded.
    EXPECT_TRUE(device.Events().empty());
  }
}

// A wait that ends itself gets the break as its result: from the pause, or
// from the keys typed meanwhile, which it drops, an extended key's scan code
// with it.
TEST(ConsoleBreak, PauseOrBreakAndDropTypeAheadReportItInstead) {
  ScriptedDevice device;
  device.Press(keys::kUp).Type("x");
  Console console(device);
  EXPECT_EQ(console.ReadKeyCode(), 0);  // the scan code waits
  EXPECT_EQ(console.PauseOrBreak(50), Outcome::kDone);
  EXPECT_EQ(console.DropTypeAhead(), Outcome::kDone);
  EXPECT_EQ(device.KeysLeft(), 0U);
  device.Type("z");
  // Had the scan code outlived DropTypeAhead, this read would return 72.
  EXPECT_EQ(console.ReadKeyCode(), 'z');

  device.Type("yy").Break();
  // Two keys stand before the break, so the pause runs to its end. Dropping them brings the break
  // to the front, where it stays: the calls after it report it again.
  EXPECT_EQ(console.PauseOrBreak(50), Outcome::kDone);
  EXPECT_EQ(console.DropTypeAhead(), Outcome::kBreak);
  EXPECT_EQ(console.PauseOrBreak(50), Outcome::kBreak);
  EXPECT_EQ(console.DropTypeAhead(), Outcome::kBreak);
  using E = ScriptedDevice::EventKind;
  // Three pauses were asked for after the keys and breaks above, but the one that met the break
  // recorded nothing.
  const std::vector<ScriptedDevice::Event> pauses{{E::Pause, 50}, {E::Pause, 50}};
  EXPECT_EQ(device.Events(), pauses);
}

}  // namespace
}  // namespace chvox
