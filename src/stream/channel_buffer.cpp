/*
 * Passes bytes between a stream and a channel, using one array either to read ahead or to hold
 * writes, as the flow decides. Only kOut gets a put area; elsewhere the put pointers stay null, so
 * writes reach Send at once.
 */
#include "stream/channel_buffer.h"

namespace chvox {

ChannelBuffer::ChannelBuffer(Flow flow) : flow_(flow) {
  if (flow_ == Flow::kOut) setp(buffer_.data(), buffer_.data() + buffer_.size());
}

int ChannelBuffer::sync() {
  // Also runs with nothing held, so Send must take a count of 0.
  const bool written = Send(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(pbase(), epptr());  // what failed is dropped: the stream is bad by then
  return written ? 0 : -1;
}

ChannelBuffer::int_type ChannelBuffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  if (flow_ != Flow::kOut) return Send(&byte, 1) ? c : traits_type::eof();
  *pptr() = byte;
  pbump(1);
  return c;
}

std::streamsize ChannelBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (count <= epptr() - pptr()) {
    traits_type::copy(pptr(), bytes, static_cast<size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  // Held bytes go first to keep the order; the large run then skips the buffer.
  if (sync() != 0) return 0;
  return Send(bytes, static_cast<size_t>(count)) ? count : 0;
}

ChannelBuffer::int_type ChannelBuffer::underflow() {
  if (flow_ != Flow::kIn) return traits_type::eof();
  const size_t got = Receive(buffer_.data(), buffer_.size());
  if (got == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  // to_int_type keeps a 0xFF byte from looking like the end of input.
  return traits_type::to_int_type(buffer_[0]);
}

}  // namespace chvox
