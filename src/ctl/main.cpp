// chvoxctl: the settings of CHVOX.CFG from a shell or a script.
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ctl/commands.h"
#include "ctl/posix_descriptor_buffer.h"
#include "ctl/posix_pager.h"
#include "posix/posix_file_system.h"
#include "posix/standard_descriptors.h"
#include "posix/working_directory.h"
#include "settings/posix/posix_storage.h"

namespace {

// `list` fits a terminal's width; a pipe gets whole lines.
size_t TerminalWidth() {
  winsize size{};
  if (isatty(STDOUT_FILENO) == 0) return 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

// What --backup names its copy by: the local time, as the TZ variable or
// /etc/localtime give it.
chvox::LocalTime Now() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900,
          static_cast<uint8_t>(local.tm_mon + 1),
          static_cast<uint8_t>(local.tm_mday),
          static_cast<uint8_t>(local.tm_hour),
          static_cast<uint8_t>(local.tm_min),
          static_cast<uint8_t>(local.tm_sec)};
}

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  chvox::HoldClosedStandardDescriptors();
  // A write past the file size limit then fails with EFBIG, reported as a
  // failed save, instead of killing the program half-way; a disposition
  // inherited from the parent is no reason to die either.
  std::signal(SIGXFSZ, SIG_IGN);
  using chvox::ctl::DescriptorBuffer;
  using chvox::ctl::Flow;
  DescriptorBuffer inBuffer(STDIN_FILENO, Flow::kIn);
  DescriptorBuffer outBuffer(STDOUT_FILENO, Flow::kOut);
  DescriptorBuffer errorBuffer(STDERR_FILENO, Flow::kOutAtOnce);
  std::istream in(&inBuffer);
  std::ostream out(&outBuffer);
  std::ostream error(&errorBuffer);
  chvox::PosixFileSystem files;
  chvox::PosixStorage storage(files);
  const auto pause = [](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); };
  // The pager gets what went before it on standard output first.
  const auto page = [&out](const chvox::ctl::PagerCommand& pager, std::string_view text) {
    out.flush();
    return chvox::ctl::ShowInPager(pager, text);
  };
  chvox::ctl::Environment environment{storage,
                                      pause,
                                      in,
                                      out,
                                      error,
                                      TerminalWidth(),
                                      chvox::WorkingDirectoryName(),
                                      {Variable("PAGER"), Variable("LESS")},
                                      page,
                                      Now};
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return chvox::ctl::ExitStatus(chvox::ctl::RunCtl(arguments, environment), out, error);
}
