// chvoxctl's paths as Windows spells them, run in-process over the Windows
// storage: drive letters, either separator, a name rooted on no drive, the
// extended form and shares, for -C and -f; `path` in --json is the system's
// own absolute path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ctl/ctl_fixture.h"
#include "settings/record_fixture.h"

namespace chvox::test {
namespace {

using ::testing::HasSubstr;
using Status = ctl::Status;

std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// `$D` in `text` as `directory`.
std::string Placed(std::string text, const std::string& directory) {
  for (size_t at = 0; (at = text.find("$D", at)) != std::string::npos; at += directory.size())
    text.replace(at, 2, directory);
  return text;
}

// chvoxctl ARGS... in the working directory.
CtlRun RunHere(const std::vector<std::string>& arguments) {
  CtlRun run;
  WithSystemStorage([&](Storage& storage) { run = CtlFixture::RunHere(storage, arguments); });
  return run;
}

struct PathCase {
  std::vector<std::string> arguments;  // $D: the working directory as the system spells it
  std::string file;                    // --json's `file`: the path as given
  std::string path;                    // and `path`, from the root
};

// Every spelling of a path leads to the same file, which `path` names by the
// one absolute spelling of the system: a drive, backslashes, no "." or
// doubled separators.
TEST(CtlWindowsPaths, EverySpellingLeadsToTheFileItNames) {
  const ScratchDirectory scratch(ScratchDirectory::Enter::Yes);
  const std::optional<std::string> start = WorkingDirectoryForCommands();
  ASSERT_TRUE(start && start->size() > 3 && (*start)[1] == ':') << start.value_or("none");
  const std::string d = *start;
  const std::string drive = d.substr(0, 2);
  const std::string rooted = d.substr(2);  // "\Users\...": on the working directory's drive
  std::filesystem::create_directories(scratch / "boards" / "two");
  const RecordBytes record = FirstRunBytes();
  for (const char* name : {"CHVOX.CFG", "boards/two/alt.cfg"})
    std::ofstream(scratch / name, std::ios::binary).write(reinterpret_cast<const char*>(record.data()), kRecordSize);
  const PathCase cases[] = {
      {{"check", "--json"}, "CHVOX.CFG", "$D\\CHVOX.CFG"},
      {{"-C", "boards\\two", "-f", "alt.cfg", "check", "--json"}, "boards\\two\\alt.cfg", "$D\\boards\\two\\alt.cfg"},
      {{"-C", "boards/two", "-f", "alt.cfg", "check", "--json"}, "boards/two\\alt.cfg", "$D\\boards\\two\\alt.cfg"},
      {{"-C", "boards", "-C", "two", "-f", "alt.cfg", "check", "--json"},
       "boards\\two\\alt.cfg",
       "$D\\boards\\two\\alt.cfg"},
      {{"-C", ".\\boards\\\\.\\two", "-f", "alt.cfg", "check", "--json"},
       ".\\boards\\\\.\\two\\alt.cfg",
       "$D\\boards\\two\\alt.cfg"},
      {{"-C", Slashed(d), "check", "--json"}, Slashed(d) + "\\CHVOX.CFG", "$D\\CHVOX.CFG"},
      {{"-C", "boards", "-f", d + "\\CHVOX.CFG", "check", "--json"}, "$D\\CHVOX.CFG", "$D\\CHVOX.CFG"},
      {{"-f", rooted + "\\boards\\two\\alt.cfg", "check", "--json"},
       rooted + "\\boards\\two\\alt.cfg",
       "$D\\boards\\two\\alt.cfg"},
      {{"-f", drive + "CHVOX.CFG", "check", "--json"}, drive + "CHVOX.CFG", "$D\\CHVOX.CFG"},
      {{"-C", "\\\\?\\" + d, "check", "--json"}, "\\\\?\\$D\\CHVOX.CFG", "\\\\?\\$D\\CHVOX.CFG"},
      {{"-C", "boards\\two", "-f", "alt.cfg", "set", "--json", "fgText=3"},
       "boards\\two\\alt.cfg",
       "$D\\boards\\two\\alt.cfg"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CtlRun run = RunHere(c.arguments);
    ASSERT_EQ(run.err, "");
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["file"], Placed(c.file, d));
    EXPECT_EQ(report["path"], Placed(c.path, d));
  }
  // The set went to the file the other spellings name.
  EXPECT_EQ(RunHere({"-f", "boards/two/alt.cfg", "get", "fgText"}).out, "3\n");
  EXPECT_EQ(RunHere({"get", "fgText"}).out, "13\n");
}

// A share that cannot be reached: the file named as the options join it,
// from the root, so with no directory of the working one added; a read
// finds no file or fails, a change fails, and nothing is made anywhere.
TEST(CtlWindowsPaths, AFileOnAShareIsNamedFromItsRoot) {
  const ScratchDirectory scratch(ScratchDirectory::Enter::Yes);
  struct Case {
    std::vector<std::string> arguments;
    std::string file;  // as the message names it
  };
  const Case cases[] = {
      {{"-C", "\\\\nohost.invalid\\share\\board", "get", "fgText"}, "\\\\nohost.invalid\\share\\board\\CHVOX.CFG"},
      {{"-C", "//nohost.invalid/share/board", "set", "fgText=3"}, "//nohost.invalid/share/board\\CHVOX.CFG"},
      {{"-f", "\\\\nohost.invalid\\share\\CHVOX.CFG", "reset"}, "\\\\nohost.invalid\\share\\CHVOX.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CtlRun run = RunHere(c.arguments);
    if (c.arguments[2] == "get") {
      EXPECT_TRUE(run.status == Status::kMissingFile || run.status == Status::kFileError) << run.err;
    } else {
      EXPECT_EQ(run.status, Status::kFileError) << run.err;
    }
    EXPECT_THAT(run.err, ::testing::StartsWith("chvoxctl: " + c.file + ": "));
    // Neither "no such settings file in DIR" nor "(in DIR)".
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("file in "))) << "a directory added to a name from the root";
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("(in "))) << "a directory added to a name from the root";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 0);
  }
}

}  // namespace
}  // namespace chvox::test
