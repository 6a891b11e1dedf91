// chvoxctl's standard streams over their descriptors: held output goes out
// whole at a flush, standard error at once, a failed write or read makes the
// stream bad, and the program reports a full standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <istream>
#include <ostream>
#include <string>

#include "ctl/commands.h"
#include "ctl/ctl_fixture.h"
#include "ctl/posix_descriptor_buffer.h"

namespace chvox::test {
namespace {

using ctl::DescriptorBuffer;
using ctl::Flow;

// A pipe whose reading end never blocks.
struct Pipe {
  // The flag applies to both ends, so a write that finds the pipe full fails instead of hanging
  // the test.
  Pipe() { EXPECT_EQ(pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC), 0); }
  ~Pipe() {
    for (int fd : ends) {
      // CloseWritingEnd leaves -1 behind, so that end is not closed a second time here.
      if (fd >= 0) close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  std::string Drain() const {
    std::string got;
    std::array<char, 4096> chunk;
    // Stops at the end of the data (0) or at an error (-1). An empty non-blocking pipe gives
    // EAGAIN, hence "" and no wait; once a test makes the end blocking, this reads until the last
    // writer closes.
    for (ssize_t n = 0; (n = read(ends[0], chunk.data(), chunk.size())) > 0;) got.append(chunk.data(), n);
    return got;
  }
  void CloseWritingEnd() {
    close(ends[1]);
    ends[1] = -1;
  }
  std::array<int, 2> ends{-1, -1};
};

TEST(DescriptorBuffer, HeldOutputGoesOutWholeAtAFlush) {
  Pipe pipe;
  DescriptorBuffer buffer(pipe.ends[1], Flow::kOut);
  std::ostream out(&buffer);
  out << "fgText=" << 13 << '\n';
  EXPECT_EQ(pipe.Drain(), "");
  out.flush();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(pipe.Drain(), "fgText=13\n");
}

TEST(DescriptorBuffer, OutputLongerThanTheBufferKeepsItsOrder) {
  Pipe pipe;
  DescriptorBuffer buffer(pipe.ends[1], Flow::kOut);
  std::ostream out(&buffer);
  std::string expected;
  // The lines come to 8890 bytes and the run of x adds 9000. Nothing is drained until the end, so
  // all 17890 must fit in the pipe.
  for (int line = 0; line < 1000; ++line) {
    const std::string text = "line " + std::to_string(line) + "\n";
    out << text;
    expected += text;
  }
  out << std::string(9000, 'x');
  expected += std::string(9000, 'x');
  out.flush();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(pipe.Drain(), expected);
}

TEST(DescriptorBuffer, StandardErrorGoesOutAtOnce) {
  Pipe pipe;
  DescriptorBuffer buffer(pipe.ends[1], Flow::kOutAtOnce);
  std::ostream error(&buffer);
  // There is no flush here on purpose: the bytes must be in the pipe already.
  error << "chvoxctl: " << 'x';
  EXPECT_EQ(pipe.Drain(), "chvoxctl: x");
}

TEST(DescriptorBuffer, AFailedWriteMakesTheStreamBad) {
  for (const Flow flow : {Flow::kOut, Flow::kOutAtOnce}) {
    SCOPED_TRACE(static_cast<int>(flow));
    // Every write to /dev/full fails with ENOSPC.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
      // The inner scope ends the buffer before its descriptor is closed.
      DescriptorBuffer buffer(full, flow);
      std::ostream out(&buffer);
      out << "13\n";
      out.flush();
      EXPECT_TRUE(out.bad());
    }
    close(full);
  }
}

TEST(DescriptorBuffer, ReadsToTheEndWithoutTurningBad) {
  Pipe pipe;
  const std::string document = "fgText = 13\n" + std::string(5000, '#');
  ASSERT_EQ(write(pipe.ends[1], document.data(), document.size()), static_cast<ssize_t>(document.size()));
  // Without this the blocking read below would never see the end of the input.
  pipe.CloseWritingEnd();
  fcntl(pipe.ends[0], F_SETFL, 0);  // blocking, as standard input is
  DescriptorBuffer buffer(pipe.ends[0], Flow::kIn);
  std::istream in(&buffer);
  std::string got;
  // The 5012 bytes arrive as five full chunks and one of 12. That short read sets eofbit and
  // failbit, but its gcount is still positive, so its bytes are kept; the next read gets 0 and
  // ends the loop.
  std::array<char, 1000> chunk;
  while (in.read(chunk.data(), chunk.size()).gcount() > 0) got.append(chunk.data(), in.gcount());
  EXPECT_EQ(got, document);
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.bad());
}

TEST(DescriptorBuffer, AFailedReadMakesTheStreamBad) {
  const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // read() fails: EISDIR
  ASSERT_GE(directory, 0);
  {
    DescriptorBuffer buffer(directory, Flow::kIn);
    std::istream in(&buffer);
    std::array<char, 16> chunk;
    in.read(chunk.data(), chunk.size());
    EXPECT_TRUE(in.bad());
  }
  close(directory);
}

TEST(DescriptorBuffer, ChvoxctlReportsAFullStandardOutput) {
  CtlFixture ctl;
  // Puts a record in the directory, so that the child's `get` has a value to print.
  ASSERT_EQ(ctl.Run({"reset"}).status, ctl::Status::kOk);
  Pipe error;
  // Blocking again, so that Drain waits for the child's message instead of returning "" before it
  // is written.
  fcntl(error.ends[0], F_SETFL, 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, STDOUT_FILENO);
    // The copies dup2 makes do not inherit close-on-exec, so they outlive execl while the pipe's
    // own ends are closed by it.
    dup2(error.ends[1], STDERR_FILENO);
    execl(CHVOXCTL_BINARY, CHVOXCTL_BINARY, "-C", ctl.Directory().c_str(), "get", "fgText",
          static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit keeps the child from running the test program's exit
    // handlers.
    _exit(127);
  }
  // The parent's copy must go before Drain, or the pipe would never reach its end even after the
  // child exits.
  error.CloseWritingEnd();
  const std::string message = error.Drain();
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ctl::Status::kFileError));
  EXPECT_EQ(message, "chvoxctl: cannot write to standard output\n");
}

}  // namespace
}  // namespace chvox::test
