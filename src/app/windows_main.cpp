// chvoxcfg on Windows: the editor of src/app/main.cpp on the console's own
// host, over the Windows storage; its texts through the standard handles,
// byte for byte as on Unix.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "console/file_watch.h"
#include "console/host.h"
#include "console/windows/console_host.h"
#include "settings/windows/settings_watch.h"
#include "settings/windows/windows_storage.h"
#include "text/utf16.h"
#include "win32/error_text.h"
#include "win32/system_files.h"

#ifndef CHVOX_VERSION
#define CHVOX_VERSION "unknown"
#endif

namespace {

namespace win32 = chvox::win32;

constexpr win32::Error kInvalidHandle = 6;  // ERROR_INVALID_HANDLE: no such stream
constexpr win32::Error kWriteFault = 29;    // ERROR_WRITE_FAULT: a write that took nothing

std::vector<std::string> Arguments(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(chvox::Utf8FromUtf16(reinterpret_cast<const char16_t*>(argv[i])));
  }
  return arguments;
}

// `text` to one of the standard streams, whole (as UTF-16 where it is a
// console); the error that stopped it, if any. No C library in between: its
// text mode would turn each "\n" into "\r\n", and a file would not hold
// what the Unix program writes.
win32::Error WriteWhole(win32::Files& files, win32::StandardStream stream, std::string_view text) {
  const win32::Handle handle = files.StandardHandle(stream);
  if (handle == win32::kInvalidHandle) return kInvalidHandle;
  if (files.IsConsole(handle)) {
    const std::u16string wide = chvox::Utf16FromUtf8(text);
    for (std::u16string_view left = wide; !left.empty();) {
      size_t written = 0;
      if (const win32::Error error = files.ConsoleWrite(handle, left, written)) return error;
      if (written == 0) return kWriteFault;
      left.remove_prefix(written);
    }
    return win32::kNoError;
  }
  for (auto left = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()); !left.empty();) {
    size_t written = 0;
    if (const win32::Error error = files.Write(handle, left, written)) return error;
    if (written == 0) return kWriteFault;
    left = left.subspan(written);
  }
  return win32::kNoError;
}

}  // namespace

// wmain (linked with -municode): the command line as the system holds it, in
// UTF-16, so that a file name outside the code page arrives whole.
int wmain(int argc, wchar_t** argv) {
  using namespace chvox;
  using win32::StandardStream;
  win32::SystemFiles files;
  WindowsStorage storage(files);
  const std::vector<std::string> arguments = Arguments(argc, argv);
  const StartRequest start = ReadCommandLine(arguments, CHVOX_VERSION, storage);
  // --help or --version: the text, before anything touches the console or a
  // file. A text that cannot be written is a failure, not a silent success.
  if (const auto* text = std::get_if<PrintText>(&start)) {
    const win32::Error error = WriteWhole(files, StandardStream::kOutput, text->text);
    if (error == win32::kNoError) return 0;
    WriteWhole(files, StandardStream::kError,
               "chvoxcfg: cannot write to standard output: " + win32::ErrorText(error) + "\n");
    return 1;
  }
  if (const auto* refusal = std::get_if<RefuseStart>(&start)) {
    WriteWhole(files, StandardStream::kError, refusal->message);
    return 1;
  }
  const std::string& path = std::get_if<EditFile>(&start)->path;  // neither of the others
  ProgramExit end;
  {
    // Before the load, so that no change between the load and the watch's
    // start goes unseen; none to be had leaves the screens as they were read.
    const std::unique_ptr<FileWatch> watch = WatchSettingsFile(path);
    std::string error;
    const std::unique_ptr<Host> host = windows::OpenConsoleHost(watch.get(), error);
    if (!host) {
      WriteWhole(files, StandardStream::kError, "chvoxcfg: " + error + "\n");
      return 1;
    }
    State state(host->device());
    end = RunOnHost(*host, state.console, [&] { return RunProgram(state, storage, path); });
  }
  WriteWhole(files, StandardStream::kError, end.standardError);
  return end.status;
}
