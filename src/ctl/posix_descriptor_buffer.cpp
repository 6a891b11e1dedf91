#include "ctl/posix_descriptor_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <ios>
#include <system_error>

namespace chvox::ctl {

DescriptorBuffer::DescriptorBuffer(int fd, Flow flow) : fd_(fd), flow_(flow) {
  if (flow_ == Flow::kOut) setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() { sync(); }

bool DescriptorBuffer::WriteAll(const char* bytes, size_t count) const {
  while (count > 0) {
    const ssize_t written = write(fd_, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

int DescriptorBuffer::sync() {
  const bool written = WriteAll(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(pbase(), epptr());  // what failed is dropped: the stream is bad by then
  return written ? 0 : -1;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  if (flow_ != Flow::kOut) return WriteAll(&byte, 1) ? c : traits_type::eof();
  *pptr() = byte;
  pbump(1);
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (count <= epptr() - pptr()) {
    traits_type::copy(pptr(), bytes, static_cast<size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  if (sync() != 0) return 0;
  return WriteAll(bytes, static_cast<size_t>(count)) ? count : 0;
}

DescriptorBuffer::int_type DescriptorBuffer::underflow() {
  if (flow_ != Flow::kIn) return traits_type::eof();
  for (;;) {
    const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (got == 0) return traits_type::eof();
    // The reason goes with it, for the message that names it.
    if (errno != EINTR) throw std::ios_base::failure("cannot read", std::error_code(errno, std::generic_category()));
  }
}

}  // namespace chvox::ctl
