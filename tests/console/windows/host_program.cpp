// A small program on the Windows console host, for the end-to-end test in a
// terminal under wine: it draws the DOS console's colours, boxes and shades,
// shows the codes of the keys it reads, and ends as the editor does.
//   Escape Escape   the farewell, status 0
//   !               Ctrl-Break, through the control handler as the system calls it
//   &               the window closing, the same way
//   ~               the beep
//   --blink         a blinking word on the screen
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

namespace chvox {
namespace {

constexpr uint8_t kTitle = 0x1F;
constexpr uint8_t kBox = 0x1E;
constexpr int kKeysRow = 18;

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
  console.MoveCursor(2, kKeysRow);
  console.SetBackColor(0);
  console.SetTextColor(7);
  console.WriteText("Keys:");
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
  DrawScreen(console, blink);
  std::string shown;
  uint8_t previous = 0;
  for (;;) {
    const uint8_t code = console.ReadKeyCode();
    const std::string text = code != 0 ? std::to_string(code) : "0+" + std::to_string(console.ReadKeyCode());
    shown = (shown + " " + text).substr(shown.size() + 1 + text.size() > 70 ? shown.size() + 1 + text.size() - 70 : 0);
    console.MoveCursor(8, kKeysRow);
    console.WriteText(shown + std::string(72 - shown.size(), ' '));
    console.MoveCursor(8 + static_cast<int>(shown.size()), kKeysRow);
    if (code == key_code::kEscape && previous == key_code::kEscape) break;
    previous = code;
    if (code == '!') ControlEventFromTheSystem(CTRL_BREAK_EVENT);
    if (code == '&') ControlEventFromTheSystem(CTRL_CLOSE_EVENT);
    if (code == '~') Beep(console);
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
  line("attributes", after.buffer.wAttributes == before.buffer.wAttributes);
  out << "closing lines: " << after.rows.substr(before.rows.size()) << "\n";
}

}  // namespace
}  // namespace chvox

int main(int argc, char** argv) {
  using namespace chvox;
  bool blink = false;
  const char* givenBack = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--blink") == 0) blink = true;
    if (std::strcmp(argv[i], "--given-back") == 0 && i + 1 < argc) givenBack = argv[++i];
  }
  UsersConsole before;
  if (givenBack != nullptr && !Look(before, true)) return 3;
  ProgramExit end;
  {
    std::string error;
    const std::unique_ptr<Host> host = windows::OpenConsoleHost(error);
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
