/*
 * Runs commands in process against a file system the test supplies. Each call wraps it in a
 * PosixStorage that lasts only for that call and hands over to the base fixture. RunInside also
 * moves the whole process into the scratch directory and back around RunHere.
 */
#include "ctl/posix_ctl_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "settings/posix/posix_storage.h"

namespace chvox::test {

CtlRun PosixCtlFixture::Run(FileSystem& files, const Pause& pause, std::vector<std::string> arguments,
                            const std::string& input, size_t terminalWidth) {
  PosixStorage storage(files);
  return Run(storage, pause, std::move(arguments), input, terminalWidth);
}

CtlRun PosixCtlFixture::RunHere(FileSystem& files, const std::vector<std::string>& arguments,
                                const std::string& input) {
  PosixStorage storage(files);
  return CtlFixture::RunHere(storage, arguments, input);
}

CtlRun PosixCtlFixture::RunInside(FileSystem& files, const std::vector<std::string>& arguments,
                                  const std::string& input) {
  // An open descriptor leads back even if the directory is renamed meanwhile.
  const int before = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (before < 0 || chdir(Directory().c_str()) != 0) throw std::runtime_error("cannot enter the scratch directory");
  const CtlRun run = RunHere(files, arguments, input);
  // Kept so that the descriptor is closed before any throw.
  const bool back = fchdir(before) == 0;
  close(before);
  if (!back) throw std::runtime_error("cannot return from the scratch directory");
  return run;
}

}  // namespace chvox::test
