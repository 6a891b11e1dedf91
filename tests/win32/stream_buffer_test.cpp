/*
 * Checks a stream buffer over real files in a scratch directory: bytes written through an ostream
 * come back unchanged through an istream, and failing system calls reach the user of the stream.
 * Each test writes in an inner block, so the writing side is gone before the file is opened again
 * for reading.
 */
#include "win32/stream_buffer.h"

#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <string>

#include "support/scratch_directory.h"
#include "win32/error_text.h"
#include "win32/faulty_win32_files.h"

namespace chvox::win32 {
namespace {

using test::FaultyWin32Files;
using test::Win32Call;
using test::Win32Fault;

class StreamBufferTest : public testing::Test {
 protected:
  OwnedHandle Open(Files& files, Disposition disposition) {
    Handle handle = kInvalidHandle;
    EXPECT_EQ(files.Open(file_, kGenericRead | kGenericWrite, kShareAll, disposition, kAttributeNormal, handle),
              kNoError);
    return {files, handle};
  }

  // Must stay declared before file_, whose initializer uses it.
  test::ScratchDirectory directory_;
  std::string file_ = (directory_ / "stream").string();
};

// Binary both ways: line ends, ^Z and every byte value go as they are.
TEST_F(StreamBufferTest, WritesAndReadsEveryByteAsItIs) {
  SystemFiles files;
  // Split in two because a d right after \x1a would be read as another hex digit of the escape.
  std::string bytes =
      "a\nb\r\nc\x1a"
      "d";
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // Brings the total to 8 + 256 + 10000 = 10264 bytes.
  bytes += std::string(10000, 'x');  // past one buffer
  {
    const OwnedHandle handle = Open(files, Disposition::kCreateNew);
    StreamBuffer buffer(files, handle.get(), Flow::kOut);
    std::ostream out(&buffer);
    out << bytes << std::flush;
    EXPECT_TRUE(out);
  }
  const OwnedHandle handle = Open(files, Disposition::kOpenExisting);
  StreamBuffer buffer(files, handle.get(), Flow::kIn);
  std::istream in(&buffer);
  const std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(read, bytes);
}

TEST_F(StreamBufferTest, AFailedReadThrowsTheSystemsErrorAndAFailedWriteTurnsTheStreamBad) {
  {
    // Only the write is planned to fail, so the open still creates the file that the second half
    // opens as existing.
    FaultyWin32Files files(Win32Fault{Win32Call::kWrite, 1, kDiskFull});
    const OwnedHandle handle = Open(files, Disposition::kCreateNew);
    StreamBuffer buffer(files, handle.get(), Flow::kOut);
    std::ostream out(&buffer);
    out << "record" << std::flush;
    EXPECT_TRUE(files.Fired());
    EXPECT_FALSE(out);
  }
  FaultyWin32Files files(Win32Fault{Win32Call::kRead, 1, kCrc});
  const OwnedHandle handle = Open(files, Disposition::kOpenExisting);
  StreamBuffer buffer(files, handle.get(), Flow::kIn);
  std::istream in(&buffer);
  // Without this mask the istream would swallow the buffer's exception and just set badbit; with
  // it the original exception is rethrown, so its code can be checked.
  in.exceptions(std::ios::badbit);
  try {
    in.get();
    ADD_FAILURE() << "the read did not fail";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), static_cast<int>(kCrc));
    EXPECT_EQ(error.code().message(), ErrorText(kCrc));
  }
}

}  // namespace
}  // namespace chvox::win32
