// The console's cell buffer against any sequence of cursor moves, colours and
// texts: the input is a script of operations, an operation byte then its
// arguments (see seeds.py). Writes
// off the buffer are caught by the address sanitizer; the cursor, attribute and
// bell are checked against a plain model of the DOS text rules.
#include <algorithm>
#include <string>

#include "byte_reader.h"
#include "console/console.h"
#include "fuzz_check.h"
#include "support/scripted_device.h"

namespace {

using namespace chvox;

struct Cursor {
  int column;
  int row;
};

bool IsControl(uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

// Where the cursor ends after text written from `at`, by the rules the console
// follows: CR, LF, BS and BEL move as controls, every other byte as a glyph.
Cursor CursorAfter(Cursor at, std::string_view text) {
  for (char c : text) {
    switch (static_cast<uint8_t>(c)) {
      case 13:
        at.column = 1;
        break;
      case 10:
        at.row = std::min(at.row + 1, kRows);
        break;
      case 8:
        at.column = std::max(at.column - 1, 1);
        break;
      case 7:
        break;
      default:
        if (++at.column > kColumns) {
          at.column = 1;
          at.row = std::min(at.row + 1, kRows);
        }
    }
  }
  return at;
}

// Text makes no sound but the bell of each 7 in it.
void RequireBells(const ScriptedDevice& device, size_t eventsBefore, std::string_view text) {
  const auto& events = device.Events();
  FUZZ_REQUIRE(events.size() - eventsBefore == static_cast<size_t>(std::count(text.begin(), text.end(), '\a')));
  for (size_t i = eventsBefore; i < events.size(); ++i) {
    FUZZ_REQUIRE(events[i] == (ScriptedDevice::Event{ScriptedDevice::EventKind::Bell, 0}));
  }
}

Cursor CursorOf(const Console& console) { return Cursor{console.CursorColumn(), console.CursorRow()}; }

void RequireOnScreen(const Console& console) {
  FUZZ_REQUIRE(console.CursorColumn() >= 1 && console.CursorColumn() <= kColumns);
  FUZZ_REQUIRE(console.CursorRow() >= 1 && console.CursorRow() <= kRows);
}

enum class Op : uint8_t { Move, Text, Back, Write, ColorWrite, Clear, Restore, Cells, Snapshot };
constexpr uint8_t kOpCount = static_cast<uint8_t>(Op::Snapshot) + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader input({data, size});
  ScriptedDevice device;
  Console console(device);
  // A bound on the operations keeps each input fast; each text fills up to three rows.
  for (int ops = 0; ops < 256 && !input.Empty(); ++ops) {
    const Cursor before = CursorOf(console);
    const uint8_t attribute = console.Attribute();
    const auto op = static_cast<Op>(input.Byte() % kOpCount);
    switch (op) {
      case Op::Move: {
        // Far beyond the screen as well as on it, negative included.
        const int column = input.Word();
        const int row = input.Word();
        console.MoveCursor(column, row);
        const bool onScreen = column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
        const Cursor after = CursorOf(console);
        FUZZ_REQUIRE(onScreen ? after.column == column && after.row == row
                              : after.column == before.column && after.row == before.row);
        break;
      }
      case Op::Text: {
        const uint8_t color = input.Byte();
        console.SetTextColor(color);
        FUZZ_REQUIRE((console.Attribute() & 0x0F) == (color & 0x0F));
        FUZZ_REQUIRE(((console.Attribute() & 0x80) != 0) == (color > 15));
        FUZZ_REQUIRE((console.Attribute() & 0x70) == (attribute & 0x70));
        break;
      }
      case Op::Back: {
        const uint8_t color = input.Byte();
        console.SetBackColor(color);
        FUZZ_REQUIRE((console.Attribute() & 0x70) == ((color & 0x07) << 4));
        FUZZ_REQUIRE((console.Attribute() & 0x8F) == (attribute & 0x8F));
        break;
      }
      case Op::Write:
      case Op::ColorWrite: {
        const bool coloured = op == Op::ColorWrite;
        const uint8_t color = coloured ? input.Byte() : 0;
        const std::string text = input.Text();
        const size_t eventsBefore = device.Events().size();
        if (coloured) {
          ColorWrite(console, color, text);
        } else {
          console.WriteText(text);
        }
        const Cursor expected = CursorAfter(before, text);
        const Cursor after = CursorOf(console);
        FUZZ_REQUIRE(after.column == expected.column && after.row == expected.row);
        RequireBells(device, eventsBefore, text);
        // The last glyph sits just before the cursor, even after a wrap or a scroll.
        if (!text.empty() && !IsControl(static_cast<uint8_t>(text.back()))) {
          const auto last = static_cast<uint8_t>(text.back());
          const size_t index = CellIndex(after.column, after.row);
          FUZZ_REQUIRE(index >= 1 && console.CellsView()[index - 1] == (Cell{last, console.Attribute()}));
        }
        break;
      }
      case Op::Clear: {
        console.ClearScreen();
        FUZZ_REQUIRE(console.CursorColumn() == 1 && console.CursorRow() == 1);
        for (const Cell& cell : console.CellsView()) FUZZ_REQUIRE(cell == (Cell{' ', attribute}));
        break;
      }
      case Op::Restore:
        console.RestoreStartAttribute();
        FUZZ_REQUIRE(console.Attribute() == 0x07);
        break;
      case Op::Cells: {
        // Any 4000 bytes go in and come out unchanged, the cursor unmoved.
        ScreenCells in{};
        const auto bytes = input.Bytes(in.size());
        std::copy(bytes.begin(), bytes.end(), in.begin());
        console.WriteScreenCells(in);
        ScreenCells out{};
        console.ReadScreenCells(out);
        FUZZ_REQUIRE(out == in);
        const Cursor after = CursorOf(console);
        FUZZ_REQUIRE(after.column == before.column && after.row == before.row);
        for (size_t i = 0; i < console.CellsView().size(); ++i) {
          FUZZ_REQUIRE(console.CellsView()[i] == (Cell{in[2 * i], in[2 * i + 1]}));
        }
        break;
      }
      case Op::Snapshot: {
        // The menu's snapshot restores the screen exactly as it was taken.
        const Cells cells = console.CellsView();
        ScreenCells snapshot{};
        console.ReadScreenCells(snapshot);
        console.ClearScreen();
        console.MoveCursor(before.column, before.row);
        console.WriteScreenCells(snapshot);
        FUZZ_REQUIRE(console.CellsView() == cells);
        break;
      }
    }
    RequireOnScreen(console);
  }
  return 0;
}
