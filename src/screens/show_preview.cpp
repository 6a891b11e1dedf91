/*
 * Paints the sample from top to bottom as a run of short pieces, each setting its slot's two
 * colours before its text. The pieces follow one another at the cursor, so their order and widths
 * make the layout. The colours come from the shared table at each call, so a repaint shows the
 * current edits.
 */
#include "screens/show_preview.h"

#include <string>

#include "console/palette.h"
#include "form/glyphs.h"

namespace chvox {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Only the low byte of a stored colour reaches the console, so a damaged
// colour shows as whatever its low byte means (16 or more blinks).
void WriteInSlot(State& state, ColorSlot slot, std::string_view text) {
  // Slots run from 1 to 7, so they index the eight entries directly.
  const auto index = static_cast<size_t>(slot);
  state.console.SetTextColor(static_cast<uint8_t>(state.colors.fg[index]));
  state.console.SetBackColor(static_cast<uint8_t>(state.colors.bg[index]));
  state.console.WriteText(text);
}

// The 27 dashes match the heading's 27 characters, which keeps the corners in line with the tees.
std::string BoxRow(char left, char right) {
  std::string row(1, left);
  row.append(27, glyph::kHorizontal);
  row.push_back(right);
  return row;
}

// Day first: a day below 10 is a blank and a zero before its digit.
std::string DateText(const Date& date) {
  // 5 March 2024 gives " 05/03/2024", one column wider than a two-digit day.
  std::string text = date.day < 10 ? " 0" : "";
  text += std::to_string(date.day);
  text += '/';
  if (date.month < 10) text += '0';
  text += std::to_string(date.month);
  text += '/';
  text += std::to_string(date.year);
  return text;
}

}  // namespace

void ShowPreview(State& state) {
  Console& console = state.console;
  console.MoveCursor(1, 11);
  console.WriteText("   ");
  WriteInSlot(state, ColorSlot::kBox, BoxRow(glyph::kTopLeft, glyph::kTopRight));
  console.WriteText(kLineBreak);

  WriteInSlot(state, ColorSlot::kLine, std::string(3, glyph::kHorizontal));
  WriteInSlot(state, ColorSlot::kBox, std::string(1, glyph::kLeftTee));
  WriteInSlot(state, ColorSlot::kHeading, " Chronivox Color-setup !!! ");
  WriteInSlot(state, ColorSlot::kBox, std::string(1, glyph::kRightTee));
  WriteInSlot(state, ColorSlot::kLine, std::string(34, glyph::kHorizontal));
  WriteInSlot(state, ColorSlot::kDate, DateText(console.TodayDate()));
  WriteInSlot(state, ColorSlot::kLine, std::string(2, glyph::kHorizontal));
  console.WriteText(kLineBreak);

  // The line slot's colours are still set here; without this reset the indent would show its
  // background.
  console.SetTextColor(palette::kWhite);
  console.SetBackColor(palette::kBlack);
  console.WriteText("   ");
  WriteInSlot(state, ColorSlot::kBox, BoxRow(glyph::kBottomLeft, glyph::kBottomRight));
  console.WriteText("\r\n\r\n");

  WriteInSlot(state, ColorSlot::kText, "   Bulletin text: Hope you enjoy this utility from KLV");
  console.WriteText("\r\n\r\n");

  WriteInSlot(state, ColorSlot::kContinue, state.settings.continueMessage);
  console.WriteText(kLineBreak);
  WriteInSlot(state, ColorSlot::kMore, state.settings.moreMessage);
  console.WriteText(kLineBreak);

  // Otherwise the more-message's colours would stay on for whatever is written next.
  console.RestoreStartAttribute();
}

}  // namespace chvox
