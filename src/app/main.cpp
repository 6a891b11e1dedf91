// chvoxcfg: the configuration editor for CHVOX.CFG, in the current directory
// or where the command line names it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "console/host.h"
#include "console/terminal/terminal_host.h"
#include "posix/posix_file_system.h"
#include "posix/standard_descriptors.h"
#include "settings/posix/posix_storage.h"
#include "settings/posix/settings_watch.h"

#ifndef CHVOX_VERSION
#define CHVOX_VERSION "unknown"
#endif

namespace {

// --help or --version: the text, before anything touches the terminal or a
// file. A text that cannot be written is a failure, not a silent success.
int PrintHelpOrVersion(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "chvoxcfg: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace chvox;
  HoldClosedStandardDescriptors();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  PosixFileSystem files;
  PosixStorage storage(files);
  const StartRequest start = ReadCommandLine(arguments, CHVOX_VERSION, storage);
  if (const auto* text = std::get_if<PrintText>(&start)) return PrintHelpOrVersion(text->text);
  if (const auto* refusal = std::get_if<RefuseStart>(&start)) {
    std::fputs(refusal->message.c_str(), stderr);
    return 1;
  }
  const std::string& path = std::get_if<EditFile>(&start)->path;  // neither of the others
  ProgramExit end;
  {
    // Before the load, so that no change between the load and the watch's
    // start goes unseen; none to be had leaves the screens as they were read.
    const std::unique_ptr<FileWatch> watch = WatchSettingsFile(path);
    std::string error;
    const std::unique_ptr<Host> host = OpenTerminalHost(watch.get(), error);
    if (!host) {
      std::fprintf(stderr, "chvoxcfg: %s\n", error.c_str());
      return 1;
    }
    State state(host->device());
    end = RunOnHost(*host, state.console, [&] { return RunProgram(state, storage, path); });
  }
  std::fputs(end.standardError.c_str(), stderr);
  return end.status;
}
