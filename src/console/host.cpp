#include "console/host.h"

namespace chvox {

ProgramExit RunOnHost(Host& host, const Console& console, const std::function<ProgramExit()>& run) {
  ProgramExit end;
  try {
    end = run();
    end.standardOutput = host.Epilogue(console.CurrentFrame()) + end.standardOutput;
  } catch (const ProgramExit& exit) {
    end = exit;
  }
  // Given back first; the closing lines go to the screen the program found.
  host.Close(end.standardOutput);
  return end;
}

}  // namespace chvox
