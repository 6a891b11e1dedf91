#include "form/help_box.h"

#include <string>

#include "form/glyphs.h"

namespace chvox {
namespace {

std::string FrameRow(char left, char right) {
  std::string row(1, left);
  row.append(77, glyph::kHorizontal);
  row.push_back(right);
  return row;
}

void ContentRow(Console& console, const HelpLine& line) {
  ColorWrite(console, 9, std::string{glyph::kVertical, ' ', ' '});
  for (const HelpSegment& segment : line.segments) ColorWrite(console, segment.colour, segment.text);
  std::string closing(line.closingBlanks, ' ');
  closing += glyph::kVertical;
  closing += "\n\r";
  ColorWrite(console, 9, closing);
}

}  // namespace

void HelpBox(Console& console, const HelpLine& line1, const HelpLine& line2) {
  console.MoveCursor(1, 21);
  ColorWrite(console, 9, FrameRow(glyph::kTopLeft, glyph::kTopRight) + "\n\r");
  ContentRow(console, line1);
  ContentRow(console, line2);
  ColorWrite(console, 9, FrameRow(glyph::kBottomLeft, glyph::kBottomRight));
  console.SetBackColor(0);
}

}  // namespace chvox
