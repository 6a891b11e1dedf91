/*
 * Every run ends in Execute, which gives RunCtl string streams in place of the standard ones and
 * returns its status with both texts. The Run overloads first put the scratch directory in front
 * of the arguments, while RunHere passes them on as they are. State and Write go to the file
 * directly, not through the storage, so a test sets up and compares the file without the code it
 * is testing.
 */
#include "ctl/ctl_fixture.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "text/utf8.h"

namespace chvox::test {

CtlRun CtlFixture::Run(std::vector<std::string> arguments, const std::string& input, size_t terminalWidth) {
  CtlRun run;
  // WithSystemStorage returns nothing, so the result leaves the callback through the captured
  // `run`.
  WithSystemStorage([&](Storage& storage) {
    run = Run(
        storage, [](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }, std::move(arguments), input,
        terminalWidth);
  });
  return run;
}

CtlRun CtlFixture::Run(Storage& storage, const Pause& pause, std::vector<std::string> arguments,
                       const std::string& input, size_t terminalWidth) {
  // The option goes before the command: {"get", "fgText"} becomes {"-C", directory, "get",
  // "fgText"}.
  arguments.insert(arguments.begin(), {"-C", directory_.path().string()});
  return Execute(storage, pause, arguments, input, terminalWidth);
}

CtlRun CtlFixture::RunHere(Storage& storage, const std::vector<std::string>& arguments, const std::string& input) {
  return Execute(
      storage, [](std::chrono::milliseconds) {}, arguments, input, 0);
}

CtlRun CtlFixture::Execute(Storage& storage, const Pause& pause, const std::vector<std::string>& arguments,
                           const std::string& input, size_t terminalWidth) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  ctl::Environment environment{storage, pause, in, out, err, terminalWidth, WorkingDirectoryForCommands()};
  environment.localTime = [] { return kCtlTime; };
  const ctl::Status status = ctl::RunCtl(arguments, environment);
  return {status, out.str(), err.str()};
}

FileState CtlFixture::State() const {
  FileState state;
  std::ifstream in(File(), std::ios::binary);
  // A file that cannot be opened has no `bytes` at all, which keeps it distinct from an empty
  // file, whose `bytes` is an empty vector.
  if (!in) return state;
  state.bytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  state.identity = IdentityOf(File());
  return state;
}

void CtlFixture::Write(const std::vector<uint8_t>& bytes) const {
  std::ofstream out(File(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> AsBytes(const RecordBytes& bytes) { return {bytes.begin(), bytes.end()}; }

bool Inert(const std::string& text) {
  // The loop has no step of its own: NextCodePoint moves `at` forward.
  for (size_t at = 0; at < text.size();) {
    const std::optional<char32_t> c = NextCodePoint(text, at);
    // Tested by code point, not by byte, because bytes 0x80 to 0x9F also occur inside ordinary
    // UTF-8 letters. A tab is refused too.
    if (!c || (*c < 0x20 && *c != '\n') || (*c >= 0x7F && *c <= 0x9F)) return false;
  }
  return true;
}

}  // namespace chvox::test
