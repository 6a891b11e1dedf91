#pragma once
// A stream buffer over a file descriptor: chvoxctl's standard input, output
// and error without std::cin, std::cout and std::cerr, whose set-up (eight
// standard streams, and eight buffers more once detached from C's stdio) every
// run would pay for at start. A read that fails throws, so the stream reading
// turns bad, as a failed read of a file stream does; a write that fails makes
// the writing stream bad.
#include <array>
#include <cstdint>
#include <streambuf>

namespace chvox::ctl {

// One way only: reading, writing held until a flush or a full buffer, or
// writing that goes out at once (standard error).
enum class Flow : uint8_t { kIn, kOut, kOutAtOnce };

class DescriptorBuffer final : public std::streambuf {
 public:
  DescriptorBuffer(int fd, Flow flow);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;
  int_type underflow() override;

 private:
  bool WriteAll(const char* bytes, size_t count) const;

  int fd_;
  Flow flow_;
  std::array<char, 4096> buffer_{};
};

}  // namespace chvox::ctl
