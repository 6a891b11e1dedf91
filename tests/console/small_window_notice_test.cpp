#include "console/small_window_notice.h"

#include <gtest/gtest.h>

namespace chvox {
namespace {

// Every host shows the same notice: its words wrapped, each line centred,
// the lines in the middle rows, what does not fit below left out.
TEST(SmallWindowNotice, LaidOutForTheWindow) {
  const std::string x(1, kTimesSign);
  EXPECT_EQ(SmallWindowNotice(80, 10),
            (std::vector<NoticeLine>{
                {7, 5, "chvoxcfg needs a terminal of at least 80 " + x + " 24 (this one is 80 " + x + " 10)"}}));
  EXPECT_EQ(SmallWindowNotice(20, 3),
            (std::vector<NoticeLine>{
                {3, 1, "chvoxcfg needs a"}, {1, 2, "terminal of at least"}, {1, 3, "80 " + x + " 24 (this one is"}}));
  EXPECT_TRUE(TooSmallForTheProgram(79, 25));
  EXPECT_TRUE(TooSmallForTheProgram(80, 23));
  EXPECT_FALSE(TooSmallForTheProgram(80, 24));
  EXPECT_FALSE(TooSmallForTheProgram(200, 60));
}

}  // namespace
}  // namespace chvox
