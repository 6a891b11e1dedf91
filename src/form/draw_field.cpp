/*
 * Draws a form field from left to right at the console's cursor: prompt, value, then shading up to
 * the length limit. The slot version only looks up the stored parts and passes them on.
 */
#include "form/draw_field.h"

#include "form/form_colors.h"
#include "form/glyphs.h"

namespace chvox {

void DrawField(Console& console, uint8_t row, uint8_t color, int16_t maxLen, std::string_view prompt,
               std::string_view value) {
  // `row` is the value's row, where the line editor puts its cursor; drawing starts one row above
  // it.
  console.MoveCursor(1, row - 1);
  ColorWrite(console, form_color::kPrompt, prompt);
  ColorWrite(console, color, value);
  // A limit of 8 and a value of 5 characters leave 3 shades; a value at or over the limit gets
  // none, as the loop then never runs.
  const int pad = maxLen - static_cast<int>(value.size());
  // Only the active colour gets the light shading; any other colour the dark one.
  const uint8_t shade = color == form_color::kActive ? form_color::kActiveShade : form_color::kInactiveShade;
  for (int i = 0; i < pad; ++i) ColorWrite(console, shade, std::string_view(&glyph::kShade, 1));
  ColorWrite(console, color, "\r\n");
}

void DrawSlot(Console& console, const FormTable& form, int slot, uint8_t color) {
  const FormSlot& s = form[slot];
  DrawField(console, s.row, color, s.maxLen, s.prompt, s.value);
}

}  // namespace chvox
