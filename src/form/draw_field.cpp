#include "form/draw_field.h"

#include "form/glyphs.h"

namespace chvox {

void DrawField(Console& console, uint8_t row, uint8_t colour, int16_t maxLen, std::string_view prompt,
               std::string_view value) {
  console.MoveCursor(1, row - 1);
  ColorWrite(console, 13, prompt);
  ColorWrite(console, colour, value);
  const int pad = maxLen - static_cast<int>(value.size());
  const uint8_t shadeColour = colour == 15 ? 9 : 1;
  for (int i = 0; i < pad; ++i) ColorWrite(console, shadeColour, std::string_view(&glyph::kShade, 1));
  ColorWrite(console, colour, "\r\n");
}

}  // namespace chvox
