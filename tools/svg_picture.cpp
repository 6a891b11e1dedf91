#include "svg_picture.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "console/palette.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace chvox {
namespace {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kBaseline = 15;  // from the top of a cell
// DejaVu Sans Mono's advance is 0.602 em, so its glyphs fill the cells even in
// renderers that ignore textLength.
constexpr std::string_view kFontSize = "16.6";

// The blink of a VGA text screen: about half a second on, half off.
constexpr std::string_view kBlink =
    R"(<animate attributeName="opacity" values="1;0" dur="1.07s" calcMode="discrete" repeatCount="indefinite"/>)";

const Cell& At(const Cells& cells, int column, int row) { return cells[CellIndex(column, row)]; }

int Background(const Cell& cell) { return (cell.attr >> 4) & 0x07; }
// A cell's ink: its text colour and whether it blinks.
int Ink(const Cell& cell) { return cell.attr & 0x8F; }
// The palette colour as SVG's #rrggbb.
std::string Colour(int index) {
  const palette::Rgb rgb = palette::kRgb[static_cast<size_t>(index)];
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
  return text.data();
}

// name="value" with a leading blank.
std::string Attribute(std::string_view name, int value) {
  return " " + std::string(name) + "=\"" + std::to_string(value) + "\"";
}
std::string Attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + std::string(value) + "\"";
}

void AppendGlyph(std::string& out, uint8_t code) {
  if (cp437::IsBlank(code)) {
    out += ' ';
    return;
  }
  switch (const char32_t c = cp437::ToUnicode(code)) {
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '&':
      out += "&amp;";
      break;
    default:
      AppendUtf8(out, c);
  }
}

void AppendBackgrounds(std::string& out, const Cells& cells, int row) {
  for (int column = 1; column <= kColumns;) {
    const int color = Background(At(cells, column, row));
    int end = column;
    while (end < kColumns && Background(At(cells, end + 1, row)) == color) ++end;
    if (color != 0) {
      out += "<rect" + Attribute("x", (column - 1) * kCellWidth) + Attribute("y", (row - 1) * kCellHeight) +
             Attribute("width", (end - column + 1) * kCellWidth) + Attribute("height", kCellHeight) +
             Attribute("fill", Colour(color)) + "/>\n";
    }
    column = end + 1;
  }
}

// A run takes in single blanks whatever their colour, since a blank shows no
// ink; two blanks in a row end it, which keeps runs short and spacing exact.
void AppendTexts(std::string& out, const Cells& cells, int row) {
  for (int column = 1; column <= kColumns;) {
    const Cell& first = At(cells, column, row);
    if (cp437::IsBlank(first.ch)) {
      ++column;
      continue;
    }
    int end = column;
    for (int next = column + 1; next <= kColumns; ++next) {
      const Cell& cell = At(cells, next, row);
      if (cp437::IsBlank(cell.ch)) {
        if (next == kColumns || cp437::IsBlank(At(cells, next + 1, row).ch)) break;
        continue;
      }
      if (Ink(cell) != Ink(first)) break;
      end = next;
    }
    out += "<text" + Attribute("x", (column - 1) * kCellWidth) + Attribute("y", (row - 1) * kCellHeight + kBaseline) +
           Attribute("textLength", (end - column + 1) * kCellWidth) + Attribute("fill", Colour(first.attr & 0x0F)) +
           ">";
    for (int c = column; c <= end; ++c) AppendGlyph(out, At(cells, c, row).ch);
    if (first.attr & 0x80) out += kBlink;
    out += "</text>\n";
    column = end + 1;
  }
}

}  // namespace

std::string SvgPicture(const Cells& cells, std::optional<CellPosition> cursor) {
  constexpr int kWidth = kColumns * kCellWidth;
  constexpr int kHeight = kRows * kCellHeight;
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg")" + Attribute("width", kWidth) +
                    Attribute("height", kHeight) +
                    Attribute("viewBox", "0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight)) +
                    Attribute("font-family", "'DejaVu Sans Mono',Consolas,Menlo,monospace") +
                    Attribute("font-size", kFontSize) + R"( xml:space="preserve">)" + "\n";
  out += "<rect" + Attribute("width", kWidth) + Attribute("height", kHeight) + Attribute("fill", Colour(0)) + "/>\n";
  for (int row = 1; row <= kRows; ++row) AppendBackgrounds(out, cells, row);
  for (int row = 1; row <= kRows; ++row) AppendTexts(out, cells, row);
  if (cursor) {
    // An underline in the colour of the text under it, as a PC shows it.
    out += "<rect" + Attribute("x", (cursor->column - 1) * kCellWidth) + Attribute("y", cursor->row * kCellHeight - 3) +
           Attribute("width", kCellWidth) + Attribute("height", 2) +
           Attribute("fill", Colour(At(cells, cursor->column, cursor->row).attr & 0x0F)) + ">" + std::string(kBlink) +
           "</rect>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace chvox
