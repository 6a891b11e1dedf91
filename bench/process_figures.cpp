/*
 * Sums the CPU time and context switches of a process over its threads from /proc, and takes peak
 * memory from the process's own status file.
 */
#include "process_figures.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace chvox::bench {

ProcessFigures ReadProcessFigures(pid_t pid) {
  ProcessFigures figures;
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) figures.peakResidentKb = std::stoull(line.substr(6));
  }
  std::error_code error;
  // With `error` passed, a task directory that cannot be opened gives an empty loop, not an
  // exception, and cpuNs and wakeups stay 0.
  for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    uint64_t runNs = 0;
    schedstat >> runNs;
    figures.cpuNs += runNs;
    std::ifstream taskStatus(task.path() / "status");
    for (std::string line; std::getline(taskStatus, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
        figures.wakeups += std::stoull(line.substr(line.find(':') + 1));
    }
  }
  return figures;
}

}  // namespace chvox::bench
