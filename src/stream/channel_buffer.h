#pragma once
// A stream buffer over a platform's byte channel (a descriptor, a handle):
// chvoxctl's standard input, output and error without std::cin, std::cout
// and std::cerr, whose set-up (eight standard streams, and eight buffers more
// once detached from C's stdio) every run would pay for at start. The
// buffering is here; each platform gives the channel's two calls. A read that
// fails throws, so the stream reading turns bad, as a failed read of a file
// stream does; a write that fails makes the writing stream bad.
#include <array>
#include <cstddef>
#include <cstdint>
#include <streambuf>

namespace chvox {

// One way only: reading, writing held until a flush or a full buffer, or
// writing that goes out at once (standard error).
enum class Flow : uint8_t { kIn, kOut, kOutAtOnce };

class ChannelBuffer : public std::streambuf {
 public:
  explicit ChannelBuffer(Flow flow);
  ChannelBuffer(const ChannelBuffer&) = delete;
  ChannelBuffer& operator=(const ChannelBuffer&) = delete;

 protected:
  // What the channel takes: all of `count` bytes, else false.
  virtual bool Send(const char* bytes, size_t count) = 0;
  // Up to `room` bytes into `into`, 0 at the end; a failure throws, with its
  // reason for the message that names it.
  virtual size_t Receive(char* into, size_t room) = 0;

  // A derived buffer's destructor flushes through this, while its channel
  // is still there.
  int sync() override;
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int_type underflow() override;

 private:
  Flow flow_;
  std::array<char, 4096> buffer_{};
};

}  // namespace chvox
