/*
 * Checks an owner of a file descriptor, mostly with a close that records numbers in a vector, so
 * that made-up descriptors will do, and once with the default close on a real one. The vector is
 * declared outside the inner block, as the destructors at the block's end still write to it.
 */
#include "posix/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <vector>

namespace chvox {
namespace {

// Records what it closes instead of closing it.
struct RecordingClose {
  std::vector<int>* closed = nullptr;
  int operator()(int fd) const {
    closed->push_back(fd);
    return fd == 13 ? -EIO : 0;
  }
};
using Recorded = UniqueFd<RecordingClose>;

TEST(UniqueFd, ClosesWhatItHoldsOnceAndNothingElse) {
  std::vector<int> closed;
  {
    const Recorded none(-1, RecordingClose{&closed});
    const Recorded held(7, RecordingClose{&closed});
    EXPECT_EQ(held.get(), 7);
  }
  EXPECT_EQ(closed, std::vector<int>{7});
}

TEST(UniqueFd, CloseGivesTheResultAndLeavesNothingToClose) {
  std::vector<int> closed;
  {
    Recorded held(13, RecordingClose{&closed});
    EXPECT_EQ(held.Close(), -EIO);
    EXPECT_EQ(held.get(), -1);
  }
  EXPECT_EQ(closed, std::vector<int>{13});
}

TEST(UniqueFd, AMoveHandsTheDescriptorOnAndAnAssignmentClosesTheOldOne) {
  std::vector<int> closed;
  {
    Recorded first(3, RecordingClose{&closed});
    Recorded second(std::move(first));
    EXPECT_EQ(second.get(), 3);
    // The 4 moves in from the temporary and the 3 is closed on the way. Neither moved-from owner
    // may record a close, or the list would hold more than the 3.
    second = Recorded(4, RecordingClose{&closed});
    EXPECT_EQ(closed, std::vector<int>{3});
    second.Reset(5);
    EXPECT_EQ(closed, (std::vector<int>{3, 4}));
  }
  EXPECT_EQ(closed, (std::vector<int>{3, 4, 5}));
}

TEST(UniqueFd, TheSystemsCloseReleasesTheDescriptor) {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  { const UniqueFd<> held(fd); }
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(SystemClose{}(fd), -EBADF);
}

}  // namespace
}  // namespace chvox
