/*
 * Carries coloured text from the last frame to the console in two steps. FarewellText flattens the
 * frame to UTF-8 with colour marks in it, and ClosingRuns later parses such text, with any plain
 * lines added, into UTF-16 stretches of one colour. Both treat the user's colours as the resting
 * state, so unmarked text gets them.
 */
#include "console/windows/closing_text.h"

#include "console/farewell_rows.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace chvox::windows {
namespace {

// Beyond 0xFFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  c -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (c >> 10));
  out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

std::string FarewellText(const Frame& frame) {
  std::string out;
  for (int row = 1; row < frame.row; ++row) {
    const int length = FarewellRowLength(frame.cells, row);
    std::optional<uint8_t> colors;
    for (int column = 1; column <= length; ++column) {
      const Cell cell = frame.cells[CellIndex(column, row)];
      // Without the blink bit no cell's attribute can be mistaken for kUsersColors.
      const auto attribute = static_cast<uint8_t>(cell.attr & ~kBlinkBit);
      if (colors != attribute) {
        out += kColorMark;
        out += static_cast<char>(attribute);
        colors = attribute;
      }
      AppendUtf8(out, cp437::ToUnicode(cell.ch));
    }
    // A row without text set no colours, so it adds its line feed alone.
    if (colors) {
      out += kColorMark;
      out += static_cast<char>(kUsersColors);
    }
    out += '\n';
  }
  return out;
}

std::vector<ClosingRun> ClosingRuns(std::string_view closingLines) {
  std::vector<ClosingRun> runs;
  std::optional<uint16_t> colors;
  const auto text = [&]() -> std::u16string& {
    // A run opens only when text arrives, so marks with nothing between them leave no empty run.
    if (runs.empty() || runs.back().attributes != colors) runs.push_back(ClosingRun{colors, {}});
    return runs.back().text;
  };
  size_t at = 0;
  while (at < closingLines.size()) {
    if (closingLines[at] == kColorMark) {
      if (at + 1 < closingLines.size()) {
        const auto mark = static_cast<uint8_t>(closingLines[at + 1]);
        colors = mark == kUsersColors ? std::nullopt : std::optional<uint16_t>(mark & ~kBlinkBit);
      }
      at += 2;
      continue;
    }
    // Looked up before NextCodePoint moves `at`; a line feed that already has its return gets no
    // second one.
    const bool afterReturn = at > 0 && closingLines[at - 1] == '\r';
    const std::optional<char32_t> c = NextCodePoint(closingLines, at);
    if (c == U'\n' && !afterReturn) {
      text() += u"\r\n";
    } else {
      AppendUtf16(text(), c.value_or(U'\uFFFD'));
    }
  }
  return runs;
}

}  // namespace chvox::windows
