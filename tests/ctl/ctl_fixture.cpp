#include "ctl/ctl_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "posix/posix_file_system.h"
#include "posix/working_directory.h"
#include "settings/posix/posix_storage.h"

namespace chvox::test {

CtlRun CtlFixture::Run(std::vector<std::string> arguments, const std::string& input, size_t terminalWidth) {
  PosixFileSystem files;
  return Run(
      files, [](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }, std::move(arguments), input,
      terminalWidth);
}

CtlRun CtlFixture::Run(FileSystem& files, const std::function<void(std::chrono::milliseconds)>& pause,
                       std::vector<std::string> arguments, const std::string& input, size_t terminalWidth) {
  arguments.insert(arguments.begin(), {"-C", directory_.path().string()});
  return Execute(files, pause, arguments, input, terminalWidth);
}

CtlRun CtlFixture::RunHere(FileSystem& files, const std::vector<std::string>& arguments, const std::string& input) {
  return Execute(
      files, [](std::chrono::milliseconds) {}, arguments, input, 0);
}

CtlRun CtlFixture::RunInside(FileSystem& files, const std::vector<std::string>& arguments, const std::string& input) {
  const int before = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (before < 0 || chdir(directory_.path().c_str()) != 0)
    throw std::runtime_error("cannot enter the scratch directory");
  const CtlRun run = RunHere(files, arguments, input);
  const bool back = fchdir(before) == 0;
  close(before);
  if (!back) throw std::runtime_error("cannot return from the scratch directory");
  return run;
}

CtlRun CtlFixture::Execute(FileSystem& files, const std::function<void(std::chrono::milliseconds)>& pause,
                           const std::vector<std::string>& arguments, const std::string& input, size_t terminalWidth) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  PosixStorage storage(files);
  ctl::Environment environment{storage, pause, in, out, err, terminalWidth, WorkingDirectoryName()};
  environment.localTime = [] { return kCtlTime; };
  const ctl::Status status = ctl::RunCtl(arguments, environment);
  return {status, out.str(), err.str()};
}

FileState CtlFixture::State() const {
  FileState state;
  std::ifstream in(File(), std::ios::binary);
  if (!in) return state;
  state.bytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  struct stat info {};
  if (stat(File().c_str(), &info) == 0) state.inode = info.st_ino;
  return state;
}

void CtlFixture::Write(const std::vector<uint8_t>& bytes) const {
  std::ofstream out(File(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> AsBytes(const RecordBytes& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace chvox::test
