/*
 * Moves a buffer's bytes to and from a file descriptor, repeating a call that a signal
 * interrupted.
 */
#include "ctl/posix_descriptor_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <ios>
#include <system_error>

namespace chvox::ctl {

bool DescriptorBuffer::Send(const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd_, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A write may take only part of the bytes; the loop sends the rest.
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

size_t DescriptorBuffer::Receive(char* into, size_t room) {
  for (;;) {
    const ssize_t got = read(fd_, into, room);
    // Zero is the end of the input.
    if (got >= 0) return static_cast<size_t>(got);
    // The reason goes with it, for the message that names it.
    if (errno != EINTR) throw std::ios_base::failure("cannot read", std::error_code(errno, std::generic_category()));
  }
}

}  // namespace chvox::ctl
