// chvoxcfg: the configuration editor for CHVOX.CFG in the current directory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "console/host.h"
#include "console/terminal/terminal_host.h"
#include "posix/posix_file_system.h"
#include "posix/standard_descriptors.h"
#include "settings/store/settings_file.h"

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
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<std::string> text = HelpOrVersionText(arguments, CHVOX_VERSION))
    return PrintHelpOrVersion(*text);
  ProgramExit end;
  {
    std::string error;
    const std::unique_ptr<Host> host = OpenTerminalHost(error);
    if (!host) {
      std::fprintf(stderr, "chvoxcfg: %s\n", error.c_str());
      return 1;
    }
    State state(host->device());
    PosixFileSystem files;
    end = RunOnHost(*host, state.console, [&] { return RunProgram(state, files, kSettingsFileName); });
  }
  std::fputs(end.standardError.c_str(), stderr);
  return end.status;
}
