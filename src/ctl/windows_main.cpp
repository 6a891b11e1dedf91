// chvoxctl on Windows: the commands of src/ctl/main.cpp over the Windows
// storage, the standard streams in binary through their handles, and the
// system's words for its errors.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ctl/commands.h"
#include "settings/windows/windows_storage.h"
#include "text/utf16.h"
#include "win32/stream_buffer.h"
#include "win32/system_files.h"

namespace {

namespace win32 = chvox::win32;

std::string Utf8(const wchar_t* text, size_t length) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return chvox::Utf8FromUtf16({reinterpret_cast<const char16_t*>(text), length});
}

// `list` fits a console window's width; a pipe or a file gets whole lines.
size_t ConsoleColumns(win32::Files& files, win32::Handle output) {
  if (!files.IsConsole(output)) return 0;
  size_t columns = 0;
  if (files.ConsoleWidth(output, columns) != win32::kNoError || columns == 0) return 80;
  return columns;
}

// GetCurrentDirectoryW, with the room it asks for: the directory as the
// system spells it ("C:\board", "\\server\share\board"); none where it
// cannot be had.
std::optional<std::string> WorkingDirectoryName() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(name.size()), name.data());
    if (length == 0) return std::nullopt;
    if (length < name.size()) return Utf8(name.data(), length);
    name.resize(length);  // the room it needs, its terminator counted
  }
}

// What --backup names its copy by: the local time, as the system's time
// zone gives it.
chvox::LocalTime Now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return {local.wYear,
          static_cast<uint8_t>(local.wMonth),
          static_cast<uint8_t>(local.wDay),
          static_cast<uint8_t>(local.wHour),
          static_cast<uint8_t>(local.wMinute),
          static_cast<uint8_t>(local.wSecond)};
}

}  // namespace

// wmain (linked with -municode): the command line as the system holds it, in
// UTF-16, so that a name outside the code page arrives whole.
int wmain(int argc, wchar_t** argv) {
  win32::SystemFiles files;
  using win32::StandardStream;
  const win32::Handle output = files.StandardHandle(StandardStream::kOutput);
  win32::StreamBuffer inBuffer(files, files.StandardHandle(StandardStream::kInput), chvox::Flow::kIn);
  win32::StreamBuffer outBuffer(files, output, chvox::Flow::kOut);
  win32::StreamBuffer errorBuffer(files, files.StandardHandle(StandardStream::kError), chvox::Flow::kOutAtOnce);
  std::istream in(&inBuffer);
  std::ostream out(&outBuffer);
  std::ostream error(&errorBuffer);
  chvox::WindowsStorage storage(files);
  const auto pause = [](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); };
  // No pager: Windows' console programs write their output as it is, and
  // the console window keeps what scrolled past (docs/README.windows.md).
  chvox::ctl::Environment environment{
      storage, pause, in, out, error, ConsoleColumns(files, output), WorkingDirectoryName()};
  environment.localTime = Now;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i], wcslen(argv[i])));
  return chvox::ctl::ExitStatus(chvox::ctl::RunCtl(arguments, environment), out, error);
}
