#include "console/ansi/renderer_pen.h"

#include <array>
#include <string_view>

#include "console/ansi/control_sequence.h"
#include "console/palette.h"
#include "text/cp437.h"

namespace chvox::render {
namespace {

// DOS colour numbers in ANSI order: DOS 1 is blue, ANSI 1 red.
constexpr std::array<int, 8> kAnsiOfDos{0, 4, 2, 6, 1, 5, 3, 7};

// SGR 38 and 48 take an extended colour: 5 and an entry, or 2 and RGB.
std::string ExtendedColor(bool text, int entry) {
  return std::string(text ? "38" : "48") + ";5;" + std::to_string(entry);
}
std::string ExtendedColor(bool text, palette::Rgb rgb) {
  return std::string(text ? "38" : "48") + ";2;" + std::to_string(rgb.red) + ";" + std::to_string(rgb.green) + ";" +
         std::to_string(rgb.blue);
}

// The attributes a monochrome pen turns on, each with its SGR parameter.
struct Attribute {
  int Pen::*field;
  std::string_view on;
  bool seenOnBlank;  // a blank shows no boldness
};
constexpr std::array<Attribute, 3> kAttributes{
    {{&Pen::bold, "1", false}, {&Pen::blink, "5", true}, {&Pen::reverse, "7", true}}};

}  // namespace

Pen Pens::For(Cell cell) const {
  const int text = cell.attr & kTextColorBits;
  const bool bright = text >= 8;
  Pen pen;
  pen.known = true;
  if (colors_ == ColorForm::kNone) {
    // A background shows as reverse video, and so does white text: only the
    // highlight, the active field and the active answers are white.
    // Other bright text is bold. A blank's text colour cannot be seen.
    const bool background = (cell.attr & kBackgroundBits) != 0;
    pen.foreground = 0;
    pen.background = 0;
    pen.reverse = background || (text == 15 && !cp437::IsBlank(cell.ch)) ? 1 : 0;
    pen.bold = bright && text != 15 ? 1 : 0;
    pen.blink = (cell.attr & kBlinkBit) != 0 ? 1 : 0;
    return pen;
  }
  const bool boldForBright = colors_ == ColorForm::kEight;
  pen.reverse = 0;
  pen.foreground = boldForBright ? text & 7 : text;
  pen.bold = bright && boldForBright ? 1 : 0;
  pen.blink = (cell.attr & kBlinkBit) != 0 ? 1 : 0;
  pen.background = (cell.attr & kBackgroundBits) >> kBackgroundShift;
  return pen;
}

bool Pens::Fits(const Pen& pen, Cell cell) const {
  const Pen want = For(cell);
  return pen.known && pen.background == want.background && pen.blink == want.blink && pen.reverse == want.reverse &&
         (cp437::IsBlank(cell.ch) || (pen.foreground == want.foreground && pen.bold == want.bold));
}

bool Pens::Set(Pen& pen, Cell cell, std::string& out) const {
  if (Fits(pen, cell)) return false;
  if (colors_ == ColorForm::kNone) return SetMonochrome(pen, cell, out);
  const Pen want = For(cell);
  const std::string reset = ColorReset(want);
  if (pen.known) {
    Pen changed = pen;
    const std::string change = ColorChange(changed, want, cp437::IsBlank(cell.ch));
    if (change.size() <= reset.size()) {
      out += Csi(change, 'm');
      pen = changed;
      return false;
    }
  }
  out += Csi(reset, 'm');
  pen = want;
  return true;
}

std::string Pens::FromReset(const Pen& want) const {
  return Csi(colors_ == ColorForm::kNone ? MonochromeReset(want) : ColorReset(want), 'm');
}

bool Pens::SetMonochrome(Pen& pen, Cell cell, std::string& out) const {
  const Pen want = For(cell);
  const bool blank = cp437::IsBlank(cell.ch);
  std::string delta;
  bool reset = !pen.known;
  Pen changed = pen;
  for (const Attribute& attribute : kAttributes) {
    if ((blank && !attribute.seenOnBlank) || changed.*attribute.field == want.*attribute.field) continue;
    if (want.*attribute.field == 0) reset = true;
    delta += (delta.empty() ? "" : ";") + std::string(attribute.on);
    changed.*attribute.field = 1;
  }
  if (!reset) {
    pen = changed;
    out += Csi(delta, 'm');
    return false;
  }
  pen = want;
  out += Csi(MonochromeReset(want), 'm');
  return true;
}

std::string Pens::MonochromeReset(const Pen& want) {
  std::string full = "0";
  for (const Attribute& attribute : kAttributes) {
    if (want.*attribute.field == 1) full += ";" + std::string(attribute.on);
  }
  return full;
}

// From a reset everything is given explicitly, a blank's text colour too,
// so that the pen is known for the text after it.
std::string Pens::ColorReset(const Pen& want) const {
  std::string reset = "0";
  if (want.bold) reset += ";1";
  reset += ";" + ColorParameter(want.foreground, true);
  if (want.blink) reset += ";5";
  reset += ";" + ColorParameter(want.background, false);
  return reset;
}

// Only what differs; a blank shows no text colour, so that is left as it is.
std::string Pens::ColorChange(Pen& pen, const Pen& want, bool blank) const {
  std::string change;
  const auto add = [&change](const std::string& parameter) { change += (change.empty() ? "" : ";") + parameter; };
  if (!blank && pen.bold != want.bold) add(want.bold ? "1" : "22");
  if (!blank && pen.foreground != want.foreground) add(ColorParameter(want.foreground, true));
  if (pen.blink != want.blink) add(want.blink ? "5" : "25");
  if (pen.background != want.background) add(ColorParameter(want.background, false));
  if (!blank) {
    pen.bold = want.bold;
    pen.foreground = want.foreground;
  }
  pen.blink = want.blink;
  pen.background = want.background;
  return change;
}

std::string Pens::ColorParameter(int color, bool text) const {
  const auto index = static_cast<size_t>(color);
  switch (colors_) {
    case ColorForm::kFixed256:
      return ExtendedColor(text, palette::kNearestFixedEntry[index]);
    case ColorForm::kDirect:
      return ExtendedColor(text, palette::kRgb[index]);
    default:
      break;
  }
  const int ansi = kAnsiOfDos[index & 7];
  return std::to_string((color < 8 ? 30 : 90) + (text ? 0 : 10) + ansi);
}

}  // namespace chvox::render
