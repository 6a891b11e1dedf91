#pragma once
// The in-process runs over a POSIX file seam of the test's own (a fault
// double, one with a hold), and from inside the scratch directory.
#include <string>
#include <vector>

#include "ctl/ctl_fixture.h"
#include "posix/file_system.h"

namespace chvox::test {

class PosixCtlFixture : public CtlFixture {
 public:
  using CtlFixture::Run;
  // `chvoxctl -C <scratch> ARGS...` over the POSIX storage on `files`.
  CtlRun Run(FileSystem& files, const Pause& pause, std::vector<std::string> arguments, const std::string& input = "",
             size_t terminalWidth = 0);
  // `chvoxctl ARGS...` over `files` from inside the scratch directory, with no
  // -C: the store then walks no directory on the way to CHVOX.CFG, so a
  // fault's count of calls is the save's own.
  CtlRun RunInside(FileSystem& files, const std::vector<std::string>& arguments, const std::string& input = "");
  // The same in whatever directory the test is in.
  static CtlRun RunHere(FileSystem& files, const std::vector<std::string>& arguments, const std::string& input = "");
};

}  // namespace chvox::test
