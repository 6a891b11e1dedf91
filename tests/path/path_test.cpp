/*
 * Checks the path functions for POSIX and Windows rules with tables of inputs and expected
 * results. Each test walks its rows, names the row in a trace so that a failure can be traced to
 * it, and compares what the function returns. The functions for splitting, joining and making
 * absolute take the form as an argument, while the extended-length one takes a path alone. No row
 * touches a real file, so the paths need not exist.
 */
#include "path/path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace chvox {
namespace {

constexpr PathForm kPosix = PathForm::kPosix;
constexpr PathForm kWindows = PathForm::kWindows;

// Labels the rows in failure traces; whatever is not kPosix is called windows.
const char* FormName(PathForm form) { return form == kPosix ? "posix" : "windows"; }

// In each row leading and name put together spell path again, so a split loses no character.
struct SplitCase {
  PathForm form;
  const char* path;
  const char* leading;
  // Empty when the path ends in a separator or is only a share.
  const char* name;
  // The leading part without its last separator, "." when that part is empty, and unchanged when
  // it is a root.
  const char* directory;
};

// Each form's rows run on every system: the rule does not ask the system.
TEST(SplitPath, PartsTheDirectoryAtTheLastSeparatorAndKeepsTheRoot) {
  // Only one separator is dropped, so "a//" gives "a/". Roots stay whole, since "C:\" without its
  // backslash would mean the drive's working directory. A bare share such as "\\server\share" is
  // all leading part: its last word is not a file name.
  for (const SplitCase& c : {
           SplitCase{kPosix, "CHVOX.CFG", "", "CHVOX.CFG", "."},
           SplitCase{kPosix, "/CHVOX.CFG", "/", "CHVOX.CFG", "/"},
           SplitCase{kPosix, "board/CHVOX.CFG", "board/", "CHVOX.CFG", "board"},
           SplitCase{kPosix, "/srv/board/CHVOX.CFG", "/srv/board/", "CHVOX.CFG", "/srv/board"},
           SplitCase{kPosix, "a//b", "a//", "b", "a/"},
           SplitCase{kPosix, "board/", "board/", "", "board"},
           SplitCase{kPosix, "", "", "", "."},
           // A backslash is a name's own character on POSIX.
           SplitCase{kPosix, "board\\CHVOX.CFG", "", "board\\CHVOX.CFG", "."},
           SplitCase{kWindows, "CHVOX.CFG", "", "CHVOX.CFG", "."},
           SplitCase{kWindows, "board\\CHVOX.CFG", "board\\", "CHVOX.CFG", "board"},
           SplitCase{kWindows, "board/CHVOX.CFG", "board/", "CHVOX.CFG", "board"},
           SplitCase{kWindows, "C:\\srv\\board/CHVOX.CFG", "C:\\srv\\board/", "CHVOX.CFG", "C:\\srv\\board"},
           SplitCase{kWindows, "C:\\CHVOX.CFG", "C:\\", "CHVOX.CFG", "C:\\"},
           SplitCase{kWindows, "C:CHVOX.CFG", "C:", "CHVOX.CFG", "C:"},
           SplitCase{kWindows, "\\CHVOX.CFG", "\\", "CHVOX.CFG", "\\"},
           SplitCase{kWindows, "\\\\server\\share\\CHVOX.CFG", "\\\\server\\share\\", "CHVOX.CFG",
                     "\\\\server\\share\\"},
           SplitCase{kWindows, "//server/share/board/CHVOX.CFG", "//server/share/board/", "CHVOX.CFG",
                     "//server/share/board"},
           SplitCase{kWindows, "\\\\server\\share", "\\\\server\\share", "", "\\\\server\\share"},
           SplitCase{kWindows, "\\\\?\\C:\\CHVOX.CFG", "\\\\?\\C:\\", "CHVOX.CFG", "\\\\?\\C:\\"},
           SplitCase{kWindows, "\\\\?\\UNC\\server\\share\\CHVOX.CFG", "\\\\?\\UNC\\server\\share\\", "CHVOX.CFG",
                     "\\\\?\\UNC\\server\\share\\"},
       }) {
    // The form belongs in the trace because paths such as "board/CHVOX.CFG" appear under both.
    SCOPED_TRACE(std::string(FormName(c.form)) + ": " + c.path);
    const PathSplit split = SplitPath(c.path, c.form);
    EXPECT_EQ(split.leading, c.leading);
    EXPECT_EQ(split.name, c.name);
    // Derived from the split rather than from the path, so this also covers the rules for "." and
    // for roots.
    EXPECT_EQ(split.Directory(), c.directory);
  }
}

// The expected text is exact, including which separator was added and which was already there.
struct JoinCase {
  PathForm form;
  const char* directory;
  const char* name;
  const char* joined;
};

TEST(JoinPath, ResolvesARelativeNameAsTheSystemsShellDoes) {
  // A separator is added only where the directory lacks one: "board" gains a backslash on Windows,
  // while "board/" keeps its slash. Drive letters match regardless of case, and the directory's
  // spelling wins: "c:\boards" with "C:CHVOX.CFG" gives "c:\boards\CHVOX.CFG". A name with a full
  // root of its own replaces the directory.
  for (const JoinCase& c : {
           JoinCase{kPosix, "", "CHVOX.CFG", "CHVOX.CFG"},
           JoinCase{kPosix, "board", "CHVOX.CFG", "board/CHVOX.CFG"},
           JoinCase{kPosix, "board/", "CHVOX.CFG", "board/CHVOX.CFG"},
           JoinCase{kPosix, "board", "/etc/CHVOX.CFG", "/etc/CHVOX.CFG"},
           JoinCase{kPosix, "/", "x", "/x"},
           JoinCase{kPosix, "board", "C:\\CHVOX.CFG", "board/C:\\CHVOX.CFG"},
           JoinCase{kWindows, "", "CHVOX.CFG", "CHVOX.CFG"},
           JoinCase{kWindows, "board", "CHVOX.CFG", "board\\CHVOX.CFG"},
           JoinCase{kWindows, "board/", "CHVOX.CFG", "board/CHVOX.CFG"},
           JoinCase{kWindows, "C:\\boards", "main\\CHVOX.CFG", "C:\\boards\\main\\CHVOX.CFG"},
           JoinCase{kWindows, "C:\\", "CHVOX.CFG", "C:\\CHVOX.CFG"},
           // A drive's own working directory.
           JoinCase{kWindows, "C:", "CHVOX.CFG", "C:CHVOX.CFG"},
           JoinCase{kWindows, "board", "D:\\CHVOX.CFG", "D:\\CHVOX.CFG"},
           JoinCase{kWindows, "board", "\\\\server\\share\\CHVOX.CFG", "\\\\server\\share\\CHVOX.CFG"},
           JoinCase{kWindows, "board", "\\\\?\\C:\\CHVOX.CFG", "\\\\?\\C:\\CHVOX.CFG"},
           // Rooted on no drive: the directory's drive or share.
           JoinCase{kWindows, "C:\\boards", "\\etc\\CHVOX.CFG", "C:\\etc\\CHVOX.CFG"},
           JoinCase{kWindows, "\\\\server\\share\\boards", "\\CHVOX.CFG", "\\\\server\\share\\CHVOX.CFG"},
           JoinCase{kWindows, "boards", "\\CHVOX.CFG", "\\CHVOX.CFG"},
           // On a drive of its own: joined only on the same drive.
           JoinCase{kWindows, "c:\\boards", "C:CHVOX.CFG", "c:\\boards\\CHVOX.CFG"},
           JoinCase{kWindows, "C:\\boards", "D:CHVOX.CFG", "D:CHVOX.CFG"},
           JoinCase{kWindows, "boards", "D:CHVOX.CFG", "D:CHVOX.CFG"},
           JoinCase{kWindows, "C:\\boards", "C:", "C:\\boards"},
           JoinCase{kWindows, "\\\\server\\share", "CHVOX.CFG", "\\\\server\\share\\CHVOX.CFG"},
       }) {
    // Both inputs are shown, as the same name recurs with many directories.
    SCOPED_TRACE(std::string(FormName(c.form)) + ": " + c.directory + " + " + c.name);
    EXPECT_EQ(JoinPath(c.directory, c.name, c.form), c.joined);
  }
}

struct AbsoluteCase {
  PathForm form;
  // Empty when the starting directory is not known.
  std::optional<std::string> start;
  const char* path;
  // Empty when no absolute path can be told from the start and the path.
  std::optional<std::string> absolute;
};

TEST(AbsolutePath, JoinsWithTheStartAndKeepsWhatTheSystemWouldFollow) {
  // Serves both as a missing start and as the expected lack of a result.
  const std::optional<std::string> none;
  // Empty and "." parts go, while ".." stays: "./board//./CHVOX.CFG" from "/home/op" gives
  // "/home/op/board/CHVOX.CFG". The Windows form also turns slashes into backslashes. "D:x" has no
  // answer from "C:\srv", because the start says nothing about the working directory on D.
  for (const AbsoluteCase& c : {
           AbsoluteCase{kPosix, "/home/op", "CHVOX.CFG", "/home/op/CHVOX.CFG"},
           AbsoluteCase{kPosix, "/", "CHVOX.CFG", "/CHVOX.CFG"},
           AbsoluteCase{kPosix, "/home/op", "./board//./CHVOX.CFG", "/home/op/board/CHVOX.CFG"},
           // ".." after a link leads to the link's target's parent: it
           // stays, and so does the link.
           AbsoluteCase{kPosix, "/home/op", "link/../CHVOX.CFG", "/home/op/link/../CHVOX.CFG"},
           AbsoluteCase{kPosix, "/home/op", "/etc//chvox/CHVOX.CFG", "/etc/chvox/CHVOX.CFG"},
           AbsoluteCase{kPosix, "/home/op", "board/", "/home/op/board"},
           AbsoluteCase{kPosix, "/home/op", ".", "/home/op"},
           AbsoluteCase{kPosix, "/", ".", "/"},
           AbsoluteCase{kPosix, "/home/op", "a\\b", "/home/op/a\\b"},
           // A start with no name (deeper than PATH_MAX): an absolute path
           // needs none.
           AbsoluteCase{kPosix, none, "CHVOX.CFG", none},
           AbsoluteCase{kPosix, none, "/etc/CHVOX.CFG", "/etc/CHVOX.CFG"},
           AbsoluteCase{kWindows, "C:\\srv", "board/CHVOX.CFG", "C:\\srv\\board\\CHVOX.CFG"},
           AbsoluteCase{kWindows, "C:\\srv", ".\\board\\\\CHVOX.CFG", "C:\\srv\\board\\CHVOX.CFG"},
           AbsoluteCase{kWindows, "C:\\srv", "\\etc\\x", "C:\\etc\\x"},
           AbsoluteCase{kWindows, "C:\\srv", "C:x", "C:\\srv\\x"},
           AbsoluteCase{kWindows, "C:\\srv", "D:x", none},
           AbsoluteCase{kWindows, none, "D:/x/./y", "D:\\x\\y"},
           AbsoluteCase{kWindows, "C:\\", ".", "C:\\"},
           AbsoluteCase{kWindows, "\\\\server\\share\\dir", "..\\x", "\\\\server\\share\\dir\\..\\x"},
       }) {
    // value_or keeps the trace usable for rows without a start.
    SCOPED_TRACE(std::string(FormName(c.form)) + ": " + c.start.value_or("(none)") + " + " + c.path);
    // Compares optionals, so an empty string would not pass for a missing result.
    EXPECT_EQ(AbsolutePath(c.start, c.path, c.form), c.absolute);
  }
}

// Windows takes a path with this prefix literally and resolves nothing relative in it, so
// "C:CHVOX.CFG" and "boards\CHVOX.CFG" must come back unchanged.
TEST(ExtendedLengthPath, PrefixesAFullDrivePathOrShareOnly) {
  struct Case {
    const char* full;
    const char* extended;
  };
  // For a share, "UNC\" takes the place of the two leading backslashes after the prefix. Paths
  // already starting with "\\?\" or "\\.\" must not gain a second prefix.
  for (const Case& c : {
           Case{"C:\\boards\\CHVOX.CFG", "\\\\?\\C:\\boards\\CHVOX.CFG"},
           Case{"\\\\server\\share\\CHVOX.CFG", "\\\\?\\UNC\\server\\share\\CHVOX.CFG"},
           Case{"\\\\?\\C:\\CHVOX.CFG", "\\\\?\\C:\\CHVOX.CFG"},
           Case{"\\\\.\\pipe\\x", "\\\\.\\pipe\\x"},
           Case{"C:CHVOX.CFG", "C:CHVOX.CFG"},
           Case{"boards\\CHVOX.CFG", "boards\\CHVOX.CFG"},
       }) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(ExtendedLengthPath(c.full), c.extended);
  }
}

}  // namespace
}  // namespace chvox
