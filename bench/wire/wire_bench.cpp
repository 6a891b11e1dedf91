// Bytes on the wire: chvoxcfg in a pseudo-terminal through the end-to-end
// harness, step by step, each step's bytes against the lower bound for the
// cells it changed; and the peak memory of that whole session against the C++
// floor's.
//   bench_wire CHVOXCFG FLOOR_CXX [--show-bytes]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "process_figures.h"
#include "report.h"
#include "wire/emulator.h"
#include "wire/lower_bound.h"

namespace chvox::bench {
namespace {

using namespace std::chrono_literals;
using e2e::Screen;
using e2e::Session;

constexpr double kTarget = 1.3;
// A frame is complete when nothing more arrived for this long.
constexpr auto kQuiet = 150ms;

struct Step {
  const char* name;
  std::function<void(Session&)> act;
  std::function<bool(const Screen&)> done;  // the step's effect is on the screen
};

// `text` is UTF-8; its length in cells is its count of code points.
std::function<bool(const Screen&)> TextAt(int column, int row, std::string text) {
  const auto cells =
      static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  return [=](const Screen& s) { return s.Text(column, row, cells) == text; };
}
std::function<bool(const Screen&)> CursorOnRow(int row) {
  return [=](const Screen& s) { return s.CursorRow() == row; };
}
std::function<bool(const Screen&)> ForeAt(int column, int row, int colour) {
  return [=](const Screen& s) { return s.At(column, row).fg == colour; };
}
std::function<bool(const Screen&)> BackAt(int column, int row, int colour) {
  return [=](const Screen& s) { return s.At(column, row).bg == colour; };
}
std::function<void(Session&)> Press(VTermKey key) {
  return [=](Session& s) { s.PressKey(key); };
}
std::function<void(Session&)> Type(std::u32string text) {
  return [=](Session& s) { s.Type(text); };
}

const auto kMenu = TextAt(1, 10, "   [ESC] exits and saves");

// The settings are the first-run defaults: rows before more "24", separator
// "/***/", bulletin text colour 13 on 0.
std::vector<Step> Steps() {
  return {
      {"first menu frame", [](Session&) {}, kMenu},
      {"open General options", Type(U"1"), TextAt(1, 1, " General options config...")},
      {"field move, Yes/No (Down)", Press(VTERM_KEY_DOWN), CursorOnRow(4)},
      {"field move, Yes/No to text (Down)", Press(VTERM_KEY_DOWN), CursorOnRow(7)},
      {"field move, text to text (Down)", Press(VTERM_KEY_DOWN), CursorOnRow(10)},
      {"typed character", Type(U"5"), TextAt(1, 10, "245")},
      {"Backspace", Press(VTERM_KEY_BACKSPACE), TextAt(1, 10, "24\u2593")},
      {"return to the menu", Press(VTERM_KEY_ESCAPE), kMenu},
      {"open String config", Type(U"2"), TextAt(1, 1, " String config...")},
      {"typed character, long field", Type(U"x"), TextAt(6, 4, "x")},
      {"Backspace, long field", Press(VTERM_KEY_BACKSPACE), TextAt(6, 4, "\u2593")},
      {"field move, long fields (Down)", Press(VTERM_KEY_DOWN), CursorOnRow(7)},
      {"return to the menu", Press(VTERM_KEY_ESCAPE), kMenu},
      {"open Textcolor config", Type(U"3"), TextAt(1, 1, " Textcolor config...")},
      {"colour change + preview (Right)", Press(VTERM_KEY_RIGHT), ForeAt(4, 15, 14)},
      {"item move (Down)", Press(VTERM_KEY_DOWN), BackAt(1, 4, 1)},
      {"return to the menu", Press(VTERM_KEY_ESCAPE), kMenu},
      {"open Backgroundcolor config", Type(U"4"), TextAt(1, 1, " Background color config...")},
      {"background change + preview (Right)", Press(VTERM_KEY_RIGHT), BackAt(4, 15, 1)},
      {"return to the menu", Press(VTERM_KEY_ESCAPE), kMenu},
  };
}

// Waits for the step's effect, then for the output to stop.
bool Settle(Session& session, const Step& step) {
  if (!session.WaitUntil(step.done)) return false;
  for (size_t before = session.BytesWritten();; before = session.BytesWritten()) {
    session.Pump(kQuiet);
    if (session.BytesWritten() == before) return true;
  }
}

// The bytes as C escapes, for finding the waste in a step.
std::string Escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

e2e::LaunchOptions Launch(const std::string& program, const std::filesystem::path& directory) {
  e2e::LaunchOptions options;
  options.program = program;
  options.directory = directory;
  return options;
}

uint64_t FloorPeakKb(const std::string& floor, const std::filesystem::path& directory) {
  Session session(Launch(floor, directory));
  if (!session.WaitUntil([](const Screen& s) { return s.At(80, 25).glyph == U'\u2518'; })) return 0;
  const uint64_t kb = ReadProcessFigures(session.Pid()).peakResidentKb;
  session.SendBytes("\x1b");
  session.WaitExit();
  return kb;
}

}  // namespace
}  // namespace chvox::bench

int main(int argc, char** argv) {
  using namespace chvox::bench;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CHVOXCFG FLOOR_CXX [--show-bytes]\n", argv[0]);
    return 2;
  }
  const bool showBytes = argc > 3 && std::strcmp(argv[3], "--show-bytes") == 0;
  chvox::e2e::ScratchDirectory directory;
  // The program starts in the scratch directory, so its path must not be relative.
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const std::string floorCxx = std::filesystem::absolute(argv[2]).string();
  Session session(Launch(program, directory.path()));
  Emulator emulator(25, 80);
  bool allMet = true;
  for (const Step& step : Steps()) {
    const EmulatorScreen before = emulator.Snapshot();
    const size_t start = session.BytesWritten();
    step.act(session);
    if (!Settle(session, step)) {
      std::fprintf(stderr, "step \"%s\" never showed; the screen:\n%s", step.name, session.screen().All().c_str());
      return 1;
    }
    const std::string_view bytes = std::string_view(session.Output()).substr(start);
    emulator.Feed(bytes);
    const LowerBound bound = LowerBoundBytes(before, emulator.Snapshot());
    const double ratio = bound.bytes == 0 ? NAN : static_cast<double>(bytes.size()) / static_cast<double>(bound.bytes);
    const bool met = ratio <= kTarget;
    allMet = allMet && met;
    PrintRow({std::string("bytes: ") + step.name, Format("%zu B", bytes.size()),
              Format("%zu B bound (%zu cell%s, %zu run%s%s)", bound.bytes, bound.changedCells,
                     bound.changedCells == 1 ? "" : "s", bound.runs, bound.runs == 1 ? "" : "s",
                     bound.cleared ? " after a clear" : ""),
              ratio, "<= 1.3", met});
    if (showBytes) std::fprintf(stderr, "%s:\n  %s\n", step.name, Escaped(bytes).c_str());
  }

  // The peak of a session that opened every screen, read before the program ends.
  const uint64_t peakKb = ReadProcessFigures(session.Pid()).peakResidentKb;
  const uint64_t floorKb = FloorPeakKb(floorCxx, directory.path());
  PrintRow({"peak RSS, every screen opened / C++ floor", Format("%llu kB", static_cast<unsigned long long>(peakKb)),
            Format("%llu kB C++ floor", static_cast<unsigned long long>(floorKb)),
            static_cast<double>(peakKb) / static_cast<double>(floorKb), "<= 1.1",
            static_cast<double>(peakKb) <= 1.1 * static_cast<double>(floorKb)});
  session.PressKey(VTERM_KEY_ESCAPE);
  session.WaitExit();
  return 0;
}
