#pragma once
// What the kernel counts for a running process, read from /proc.
#include <sys/types.h>

#include <cstdint>

namespace chvox::bench {

// Figures the kernel keeps for a running process.
struct ProcessFigures {
  uint64_t peakResidentKb = 0;  // VmHWM
  uint64_t cpuNs = 0;           // run time of all its threads
  uint64_t wakeups = 0;         // voluntary and involuntary context switches
};
ProcessFigures ReadProcessFigures(pid_t pid);

}  // namespace chvox::bench
