// Bytes on the wire: chvoxcfg in a pseudo-terminal through the end-to-end
// harness, step by step, each step's bytes against the lower bound for the
// cells it changed; and the peak memory of that whole session against the C++
// floor's.
//   bench_wire CHVOXCFG FLOOR_CXX [--show-bytes]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "process_figures.h"
#include "report.h"
#include "wire/emulator.h"
#include "wire/lower_bound.h"
#include "wire/mode_bytes.h"

namespace chvox::bench {
namespace {

using namespace std::chrono_literals;
using e2e::Screen;
using e2e::Session;

constexpr double kTarget = 1.3;
constexpr int kFloorRuns = 9;
// A frame is complete when nothing more arrived for this long.
constexpr auto kQuiet = 150ms;

// What shows that a step has taken effect.
struct Expect {
  enum class Kind { Text, CursorRow, Foreground, Background } kind;
  int column = 1;
  int row = 1;
  std::string text;  // UTF-8
  int color = 0;

  bool Holds(const Screen& s) const {
    switch (kind) {
      case Kind::Text: {
        // The text's length in cells is its count of code points.
        const auto cells = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
        return s.Text(column, row, static_cast<int>(cells)) == text;
      }
      case Kind::CursorRow:
        return s.CursorRow() == row;
      case Kind::Foreground:
        return s.At(column, row).fg == color;
      case Kind::Background:
        return s.At(column, row).bg == color;
    }
    return false;
  }
};

Expect TextAt(int column, int row, std::string text) { return {Expect::Kind::Text, column, row, std::move(text)}; }
Expect CursorOnRow(int row) { return {Expect::Kind::CursorRow, 1, row, {}, 0}; }
Expect ForeAt(int column, int row, int color) { return {Expect::Kind::Foreground, column, row, {}, color}; }
Expect BackAt(int column, int row, int color) { return {Expect::Kind::Background, column, row, {}, color}; }

// A step types `text`, or presses `key`, or (the first) only waits.
struct Step {
  const char* name;
  std::u32string text;
  VTermKey key = VTERM_KEY_NONE;
  Expect done;
};

const Expect kMenu = TextAt(1, 10, "   [ESC] exits and saves");

// The settings are the first-run defaults: rows before more "24", separator
// "/***/", bulletin text colour 13 on 0.
std::vector<Step> Steps() {
  return {
      {"first menu frame", U"", VTERM_KEY_NONE, kMenu},
      {"open General options", U"1", VTERM_KEY_NONE, TextAt(1, 1, " General options config...")},
      {"field move, Yes/No (Down)", U"", VTERM_KEY_DOWN, CursorOnRow(4)},
      {"field move, Yes/No to text (Down)", U"", VTERM_KEY_DOWN, CursorOnRow(7)},
      {"field move, text to text (Down)", U"", VTERM_KEY_DOWN, CursorOnRow(10)},
      {"typed character", U"5", VTERM_KEY_NONE, TextAt(1, 10, "245")},
      {"Backspace", U"", VTERM_KEY_BACKSPACE, TextAt(1, 10, "24\u2593")},
      {"return to the menu", U"", VTERM_KEY_ESCAPE, kMenu},
      {"open String config", U"2", VTERM_KEY_NONE, TextAt(1, 1, " String config...")},
      {"typed character, long field", U"x", VTERM_KEY_NONE, TextAt(6, 4, "x")},
      {"Backspace, long field", U"", VTERM_KEY_BACKSPACE, TextAt(6, 4, "\u2593")},
      {"field move, long fields (Down)", U"", VTERM_KEY_DOWN, CursorOnRow(7)},
      {"return to the menu", U"", VTERM_KEY_ESCAPE, kMenu},
      {"open Textcolor config", U"3", VTERM_KEY_NONE, TextAt(1, 1, " Textcolor config...")},
      {"colour change + preview (Right)", U"", VTERM_KEY_RIGHT, ForeAt(4, 15, 14)},
      {"item move (Down)", U"", VTERM_KEY_DOWN, BackAt(1, 4, 1)},
      {"return to the menu", U"", VTERM_KEY_ESCAPE, kMenu},
      {"open Backgroundcolor config", U"4", VTERM_KEY_NONE, TextAt(1, 1, " Background color config...")},
      {"background change + preview (Right)", U"", VTERM_KEY_RIGHT, BackAt(4, 15, 1)},
      {"return to the menu", U"", VTERM_KEY_ESCAPE, kMenu},
  };
}

// Waits for the step's effect, then for the output to stop.
bool Settle(Session& session, const Step& step) {
  if (!session.WaitUntil([&](const Screen& s) { return step.done.Holds(s); })) return false;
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

e2e::LaunchOptions Launch(const std::string& program, const std::filesystem::path& directory,
                          const std::string& term = "xterm-256color", bool keyboardProtocol = false) {
  e2e::LaunchOptions options;
  options.program = program;
  options.directory = directory;
  options.term = term;
  options.keyboardProtocol = keyboardProtocol;
  return options;
}

// The colour forms the steps run in, each with its own lower bound: the
// fixed 256-colour entries, the palette's RGB values, the 16 ANSI colours.
struct ColorForm {
  const char* name;
  const char* term;
};
constexpr std::array kForms{
    ColorForm{"256", "xterm-256color"},
    ColorForm{"direct", "xterm-direct"},
    ColorForm{"16", "xterm-16color"},
};

// One step's row: the picture's bytes against the bound, the modes' beside them.
void PrintStep(const std::string& name, std::string_view bytes, const LowerBound& bound) {
  const WireBytes split = SplitModes(bytes);
  const double ratio = bound.bytes == 0 ? NAN : static_cast<double>(split.picture) / static_cast<double>(bound.bytes);
  PrintRow(
      {name,
       split.modes == 0 ? Format("%zu B", split.picture) : Format("%zu B + %zu B modes", split.picture, split.modes),
       Format("%zu B bound (%zu cell%s, %zu run%s%s)", bound.bytes, bound.changedCells,
              bound.changedCells == 1 ? "" : "s", bound.runs, bound.runs == 1 ? "" : "s",
              bound.cleared ? " after a clear" : ""),
       ratio, "<= 1.3", ratio <= kTarget});
}

// The first frame where the terminal speaks the progressive keyboard
// protocol: the answer to its query brings the flag's push after the frame.
bool FirstFrameWithTheKeyboardProtocol(const std::string& program) {
  chvox::e2e::ScratchDirectory directory;
  Session session(Launch(program, directory.path(), "xterm-256color", true));
  Emulator emulator(25, 80);
  const EmulatorScreen before = emulator.Snapshot();
  if (!Settle(session, Steps().front()) || session.Keyboard()->AlternateDepth() != 1) {
    std::fprintf(stderr, "no first frame with the keyboard protocol; the screen:\n%s", session.screen().All().c_str());
    return false;
  }
  emulator.Feed(session.Output());
  PrintStep(std::string("bytes, 256 colours: ") + Steps().front().name + ", terminal with the keyboard protocol",
            session.Output(), LowerBoundBytes(before, emulator.Snapshot()));
  session.PressKey(VTERM_KEY_ESCAPE);
  session.WaitExit();
  return true;
}

// Every step in `session`, one row each: the picture's bytes against the
// bound, the modes' beside them. False when a step never showed.
bool RunSteps(Session& session, const ColorForm& form, bool showBytes) {
  Emulator emulator(25, 80);
  for (const Step& step : Steps()) {
    const EmulatorScreen before = emulator.Snapshot();
    const size_t start = session.BytesWritten();
    if (!step.text.empty()) session.Type(step.text);
    if (step.key != VTERM_KEY_NONE) session.PressKey(step.key);
    if (!Settle(session, step)) {
      std::fprintf(stderr, "step \"%s\" never showed (%s); the screen:\n%s", step.name, form.term,
                   session.screen().All().c_str());
      return false;
    }
    const std::string_view bytes = std::string_view(session.Output()).substr(start);
    emulator.Feed(bytes);
    PrintStep(Format("bytes, %s colours: %s", form.name, step.name), bytes,
              LowerBoundBytes(before, emulator.Snapshot()));
    if (showBytes) std::fprintf(stderr, "%s, %s colours:\n  %s\n", step.name, form.name, Escaped(bytes).c_str());
  }
  return true;
}

// The floor's peak moves by some pages from run to run (where the libraries
// land decides how many pages a fault maps around it): the median of several.
uint64_t FloorPeakKb(const std::string& floor, const std::filesystem::path& directory) {
  std::vector<uint64_t> peaks;
  for (int run = 0; run < kFloorRuns; ++run) {
    Session session(Launch(floor, directory));
    if (!session.WaitUntil([](const Screen& s) { return s.At(80, 25).glyph == U'\u2518'; })) return 0;
    peaks.push_back(ReadProcessFigures(session.Pid()).peakResidentKb);
    session.SendBytes("\x1b");
    session.WaitExit();
  }
  std::sort(peaks.begin(), peaks.end());
  return peaks[peaks.size() / 2];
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
  // The peak memory is read from the first session, after every screen was opened.
  uint64_t peakKb = 0;
  for (const ColorForm& form : kForms) {
    chvox::e2e::ScratchDirectory formDirectory;
    Session session(Launch(program, formDirectory.path(), form.term));
    if (!RunSteps(session, form, showBytes)) return 1;
    if (peakKb == 0) peakKb = ReadProcessFigures(session.Pid()).peakResidentKb;
    session.PressKey(VTERM_KEY_ESCAPE);
    session.WaitExit();
  }
  if (!FirstFrameWithTheKeyboardProtocol(program)) return 1;
  const uint64_t floorKb = FloorPeakKb(floorCxx, directory.path());
  PrintRow({"peak RSS, every screen opened / C++ floor", Format("%llu kB", static_cast<unsigned long long>(peakKb)),
            Format("%llu kB C++ floor (median of %d)", static_cast<unsigned long long>(floorKb), kFloorRuns),
            static_cast<double>(peakKb) / static_cast<double>(floorKb), "<= 1.1",
            static_cast<double>(peakKb) <= 1.1 * static_cast<double>(floorKb)});
  return 0;
}
