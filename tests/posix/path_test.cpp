/*
 * Checks splitting and joining of slash-separated paths through the calls that take no form
 * argument, each with a table of inputs and exact results.
 */
#include "posix/path.h"

#include <gtest/gtest.h>

#include <string>

namespace chvox {
namespace {

// Here too leading and name joined give path back.
struct SplitCase {
  const char* path;
  const char* leading;
  const char* name;
  const char* directory;
};

TEST(SplitPath, PartsTheDirectoryAtTheLastSlash) {
  // "board/" has an empty name, and "/" stays "/" as a directory, since dropping its slash would
  // leave nothing.
  for (const SplitCase& c :
       {SplitCase{"CHVOX.CFG", "", "CHVOX.CFG", "."}, SplitCase{"/CHVOX.CFG", "/", "CHVOX.CFG", "/"},
        SplitCase{"board/CHVOX.CFG", "board/", "CHVOX.CFG", "board"},
        SplitCase{"/srv/board/CHVOX.CFG", "/srv/board/", "CHVOX.CFG", "/srv/board"},
        SplitCase{"a//b", "a//", "b", "a/"}, SplitCase{"board/", "board/", "", "board"}, SplitCase{"", "", "", "."}}) {
    SCOPED_TRACE(c.path);
    const PathSplit split = SplitPath(c.path);
    EXPECT_EQ(split.leading, c.leading);
    EXPECT_EQ(split.name, c.name);
    EXPECT_EQ(split.Directory(), c.directory);
  }
}

struct JoinCase {
  const char* directory;
  const char* name;
  const char* joined;
};

TEST(JoinPath, ResolvesARelativeNameAsTheShellDoes) {
  // An absolute name discards the directory, and a directory already ending in a slash gains no
  // second one.
  for (const JoinCase& c : {JoinCase{"", "CHVOX.CFG", "CHVOX.CFG"}, JoinCase{"board", "CHVOX.CFG", "board/CHVOX.CFG"},
                            JoinCase{"board/", "CHVOX.CFG", "board/CHVOX.CFG"},
                            JoinCase{"board", "/etc/CHVOX.CFG", "/etc/CHVOX.CFG"}, JoinCase{"/", "x", "/x"}}) {
    // Converting the first operand to std::string makes the + operators concatenate.
    SCOPED_TRACE(std::string(c.directory) + " + " + c.name);
    EXPECT_EQ(JoinPath(c.directory, c.name), c.joined);
  }
}

}  // namespace
}  // namespace chvox
