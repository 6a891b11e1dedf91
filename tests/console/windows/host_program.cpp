// A small program on the Windows console host, for the end-to-end test in a
// terminal under wine: it draws the DOS console's colours, boxes and shades,
// shows the codes of the keys it reads (a click on its place as the key c,
// a change of the file it watches as F), its input mode, and ends as the
// editor does.
//   Escape Escape   the farewell, status 0
//   !               Ctrl-Break, through the control handler as the system calls it
//   &               the window closing, the same way
//   ~               the beep
//   @               mouse events put in the console's input, as the system
//                   puts them there: a click on the place, a right click and
//                   a drag there, the wheel turned up
//   --blink         a blinking word on the screen
//   --watch F       the editor's watch on the file F
//   --given-back F  after the run, F says whether the console is as it was
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/host.h"
#include "console/keys.h"
#include "console/windows/console_host.h"
#include "console/windows/control_events.h"
#include "settings/windows/settings_watch.h"

namespace chvox {
namespace {

constexpr uint8_t kTitle = 0x1F;
constexpr uint8_t kBox = 0x1E;
constexpr int kKeysRow = 18;
constexpr int kClickRow = 20;
constexpr int kModeRow = 21;
// A click on the place reads as the key c.
constexpr std::array kClickPlaces{KeyPlace(kClickRow, 2, 12, 'c')};
constexpr ClickMap kClicks{kClickPlaces};

void DrawScreen(Console& console, bool blink) {
  console.SetBackColor(0);
  console.SetTextColor(7);
  console.ClearScreen();
  console.SetBackColor(1);
  console.SetTextColor(15);
  console.WriteText(" Windows console host" + std::string(59, ' '));
  // A double box around the 16 x 8 colours, each cell its attribute's.
  console.MoveCursor(2, 3);
  console.SetTextColor(14);
  console.WriteText("\xC9" + std::string(32, '\xCD') + "\xBB");
  for (int background = 0; background < 8; ++background) {
    console.MoveCursor(2, 4 + background);
    console.SetBackColor(1);
    console.SetTextColor(14);
    console.WriteText("\xBA");
    for (int text = 0; text < 16; ++text) {
      console.SetBackColor(static_cast<uint8_t>(background));
      console.SetTextColor(static_cast<uint8_t>(text));
      console.WriteText("Xx");
    }
    console.SetBackColor(1);
    console.SetTextColor(14);
    console.WriteText("\xBA");
  }
  console.MoveCursor(2, 12);
  console.WriteText("\xC8" + std::string(32, '\xCD') + "\xBC");
  console.MoveCursor(2, 14);
  console.SetBackColor(0);
  console.SetTextColor(7);
  console.WriteText("shades \xB0\xB1\xB2\xDB accents \x82\x81 faces \x01\x02");
  if (blink) {
    console.MoveCursor(2, 16);
    console.SetTextColor(14 + 16);
    console.SetBackColor(4);
    console.WriteText("BLINK");
  }
  // The last cell, set among the cells: written as text, the cursor would
  // wrap past it and the screen scroll, as on a DOS console.
  ScreenCells cells;
  console.ReadScreenCells(cells);
  cells[2 * (kCellCount - 1)] = '#';
  cells[2 * (kCellCount - 1) + 1] = 0x2F;
  console.WriteScreenCells(cells);
  console.MoveCursor(2, kClickRow);
  console.SetBackColor(0);
  console.SetTextColor(7);
  console.WriteText("[click me]");
  DWORD mode = 0;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
  const auto on = [&](DWORD bit) { return (mode & bit) != 0 ? "on" : "off"; };
  console.MoveCursor(2, kModeRow);
  console.WriteText(std::string("mouse ") + on(ENABLE_MOUSE_INPUT) + ", quick-edit " + on(ENABLE_QUICK_EDIT_MODE) +
                    ", extended flags " + on(ENABLE_EXTENDED_FLAGS) + ", line input " + on(ENABLE_LINE_INPUT));
  console.MoveCursor(2, kKeysRow);
  console.WriteText("Keys:");
}

INPUT_RECORD Mouse(SHORT column, SHORT row, DWORD buttons, DWORD flags = 0) {
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwMousePosition = COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
  record.Event.MouseEvent.dwButtonState = buttons;
  record.Event.MouseEvent.dwEventFlags = flags;
  return record;
}

// Wine's console in a terminal makes no mouse events of its own (it asks
// the terminal for no reports), so the test puts them in the input.
void MouseFromTheSystem() {
  const std::array records{
      Mouse(5, kClickRow, FROM_LEFT_1ST_BUTTON_PRESSED),
      Mouse(5, kClickRow, 0),
      Mouse(5, kClickRow, RIGHTMOST_BUTTON_PRESSED),
      Mouse(5, kClickRow, 0),
      Mouse(30, kClickRow, FROM_LEFT_1ST_BUTTON_PRESSED),
      Mouse(6, kClickRow, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED),
      Mouse(6, kClickRow, 0),
      Mouse(40, 5, static_cast<DWORD>(WHEEL_DELTA) << 16, MOUSE_WHEELED),
  };
  DWORD written = 0;
  WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(), static_cast<DWORD>(records.size()), &written);
}

// The control handler called as the system calls it: on a thread of its own.
void ControlEventFromTheSystem(DWORD type) {
  std::thread([type] { windows::ControlEvents::OnControl(type); }).detach();
}

void Farewell(Console& console) {
  console.SetBackColor(0);
  console.SetTextColor(7);
  console.ClearScreen();
  console.SetTextColor(11);
  console.SetBackColor(1);
  console.WriteText(" Bye for now... ");
  console.RestoreStartAttribute();
  console.WriteText("\r\n");
}

ProgramExit Run(Console& console, bool blink) {
  const ClicksWhileShown clicks(console, kClicks);
  DrawScreen(console, blink);
  std::string shown;
  uint8_t previous = 0;
  for (;;) {
    const Console::TextCode read = console.ReadKeyOrChange();
    const uint8_t code = read.fileChanged ? 0 : read.code;
    std::string text = "F";
    if (!read.fileChanged) text = code != 0 ? std::to_string(code) : "0+" + std::to_string(console.ReadKeyCode());
    shown = (shown + " " + text).substr(shown.size() + 1 + text.size() > 70 ? shown.size() + 1 + text.size() - 70 : 0);
    console.MoveCursor(8, kKeysRow);
    console.WriteText(shown + std::string(72 - shown.size(), ' '));
    console.MoveCursor(8 + static_cast<int>(shown.size()), kKeysRow);
    if (code == key_code::kEscape && previous == key_code::kEscape) break;
    previous = code;
    if (code == '!') ControlEventFromTheSystem(CTRL_BREAK_EVENT);
    if (code == '&') ControlEventFromTheSystem(CTRL_CLOSE_EVENT);
    if (code == '~') Beep(console);
    if (code == '@') MouseFromTheSystem();
  }
  Farewell(console);
  return ProgramExit{};
}

// What the program found on the user's side of the console, to compare
// once it has given the console back.
struct UsersConsole {
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  CONSOLE_CURSOR_INFO cursor{};
  DWORD inputMode = 0;
  CHAR_INFO marker{};
  std::string rows;  // the text of the rows above the cursor, trimmed, | between them
};

constexpr CHAR_INFO kMarker{{L'M'}, 0x5A};

// The marker goes into the user's buffer, in its last row: the buffer that
// shows it afterwards is the user's.
bool Look(UsersConsole& users, bool mark) {
  const HANDLE active = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (active == INVALID_HANDLE_VALUE) return false;
  bool ok = GetConsoleScreenBufferInfo(active, &users.buffer) && GetConsoleCursorInfo(active, &users.cursor) &&
            GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &users.inputMode);
  SMALL_RECT cell{0, static_cast<SHORT>(users.buffer.dwSize.Y - 1), 0, static_cast<SHORT>(users.buffer.dwSize.Y - 1)};
  if (ok && mark) ok = WriteConsoleOutputW(active, &kMarker, COORD{1, 1}, COORD{0, 0}, &cell);
  if (ok) ok = ReadConsoleOutputW(active, &users.marker, COORD{1, 1}, COORD{0, 0}, &cell);
  for (SHORT row = 0; ok && row < users.buffer.dwCursorPosition.Y; ++row) {
    std::array<CHAR_INFO, 256> line{};
    const auto width = static_cast<SHORT>(std::min<int>(users.buffer.dwSize.X, line.size()));
    SMALL_RECT region{0, row, static_cast<SHORT>(width - 1), row};
    ok = ReadConsoleOutputW(active, line.data(), COORD{width, 1}, COORD{0, 0}, &region);
    std::string text;
    for (SHORT i = 0; i < width; ++i) {
      const wchar_t c = line[static_cast<size_t>(i)].Char.UnicodeChar;
      text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    users.rows += (row > 0 ? "|" : "") + text.substr(0, text.find_last_not_of(' ') + 1);
  }
  CloseHandle(active);
  return ok;
}

void Report(const char* path, const UsersConsole& before, const UsersConsole& after) {
  std::ofstream out(path, std::ios::binary);  // lines ending in a line feed alone
  const auto line = [&](const char* what, bool same) { out << what << (same ? ": as before\n" : ": CHANGED\n"); };
  line("active buffer",
       after.marker.Char.UnicodeChar == kMarker.Char.UnicodeChar && after.marker.Attributes == kMarker.Attributes);
  line("buffer size",
       after.buffer.dwSize.X == before.buffer.dwSize.X && after.buffer.dwSize.Y == before.buffer.dwSize.Y);
  line("cursor shape", after.cursor.dwSize == before.cursor.dwSize && after.cursor.bVisible == before.cursor.bVisible);
  line("input mode", after.inputMode == before.inputMode);
  out << "quick-edit after: " << ((after.inputMode & ENABLE_QUICK_EDIT_MODE) != 0 ? "on" : "off") << "\n";
  line("attributes", after.buffer.wAttributes == before.buffer.wAttributes);
  out << "closing lines: " << after.rows.substr(before.rows.size()) << "\n";
}

}  // namespace
}  // namespace chvox

int main(int argc, char** argv) {
  using namespace chvox;
  bool blink = false;
  const char* givenBack = nullptr;
  const char* watched = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--blink") == 0) blink = true;
    if (std::strcmp(argv[i], "--given-back") == 0 && i + 1 < argc) givenBack = argv[++i];
    if (std::strcmp(argv[i], "--watch") == 0 && i + 1 < argc) watched = argv[++i];
  }
  UsersConsole before;
  if (givenBack != nullptr && !Look(before, true)) return 3;
  ProgramExit end;
  {
    const std::unique_ptr<FileWatch> watch = watched != nullptr ? WatchSettingsFile(watched) : nullptr;
    if (watched != nullptr && !watch) {
      std::fprintf(stderr, "host_program: no watch on %s\n", watched);
      return 1;
    }
    std::string error;
    const std::unique_ptr<Host> host = windows::OpenConsoleHost(watch.get(), error);
    if (!host) {
      std::fprintf(stderr, "host_program: %s\n", error.c_str());
      return 1;
    }
    Console console(host->device());
    end = RunOnHost(*host, console, [&] { return Run(console, blink); });
  }
  UsersConsole after;
  if (givenBack != nullptr) {
    if (!Look(after, false)) return 4;
    Report(givenBack, before, after);
  }
  std::fputs(end.standardError.c_str(), stderr);
  return end.status;
}
