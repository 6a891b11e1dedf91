#include "form/help_box.h"

#include <string>

#include "form/glyphs.h"

namespace chvox {
namespace {

// The frame's inner width: the box spans columns 1 to 79.
constexpr size_t kInnerWidth = 77;
// A content row opens with the frame and two blanks.
constexpr std::string_view kRowOpening{"\xB3  "};
static_assert(kRowOpening[0] == glyph::kVertical);

std::string FrameRow(char left, char right) {
  std::string row(1, left);
  row.append(kInnerWidth, glyph::kHorizontal);
  row.push_back(right);
  return row;
}

// The blanks that bring a row's segments to the closing frame in column 79.
size_t ClosingBlanks(HelpLine line) {
  constexpr size_t kRowWidth = kInnerWidth + 2;
  size_t used = kRowOpening.size() + 1;  // the opening and the closing frame
  for (const HelpSegment& segment : line) used += segment.text.size();
  return used < kRowWidth ? kRowWidth - used : 0;
}

void ContentRow(Console& console, HelpLine line) {
  ColorWrite(console, form_color::kFrame, kRowOpening);
  for (const HelpSegment& segment : line) ColorWrite(console, segment.color, segment.text);
  std::string closing(ClosingBlanks(line), ' ');
  closing += glyph::kVertical;
  closing += "\n\r";
  ColorWrite(console, form_color::kFrame, closing);
}

}  // namespace

void HelpBox(Console& console, HelpLine line1, HelpLine line2) {
  console.MoveCursor(1, 21);
  ColorWrite(console, form_color::kFrame, FrameRow(glyph::kTopLeft, glyph::kTopRight) + "\n\r");
  ContentRow(console, line1);
  ContentRow(console, line2);
  ColorWrite(console, form_color::kFrame, FrameRow(glyph::kBottomLeft, glyph::kBottomRight));
  console.SetBackColor(palette::kBlack);
}

}  // namespace chvox
