#pragma once
// An owned file descriptor: closed when it goes out of scope unless closed
// before. How it closes is its closer's: the system's close, or a file seam's,
// so that a test's file system sees every close.
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace chvox {

// close(2) as 0 or -errno. Linux releases the descriptor even when close is
// interrupted; closing it again could close a descriptor opened meanwhile, so
// EINTR counts as done.
struct SystemClose {
  int operator()(int fd) const { return ::close(fd) == 0 || errno == EINTR ? 0 : -errno; }
};

template <class Closer = SystemClose>
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd, Closer close = {}) : fd_(fd), close_(std::move(close)) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)), close_(std::move(other.close_)) {}
  // The descriptor held before goes with `other`, which closes it.
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(close_, other.close_);
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) close_(fd_);
  }

  int get() const { return fd_; }
  // Closes now, and gives the close's result: 0 or -errno.
  int Close() { return close_(std::exchange(fd_, -1)); }
  // Closes the one held, if any, and holds `fd`.
  void Reset(int fd) {
    if (fd_ >= 0) close_(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
  Closer close_{};
};

}  // namespace chvox
