// The editor's command line on Windows, over the Windows storage: drive
// letters, both separators, shares, names that differ from the disk's only
// in case, and names outside ASCII, each as the file it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "settings/windows/windows_storage.h"
#include "support/scratch_directory.h"
#include "text/utf16.h"
#include "win32/system_files.h"

namespace chvox {
namespace {

// Runs in a directory of its own holding boards\two\, büro\ and a plain
// file, so that an operand's kind is the file system's answer.
class CommandLineOnWindows : public testing::Test {
 protected:
  CommandLineOnWindows() {
    std::filesystem::create_directories("boards/two");
    std::filesystem::create_directory(std::filesystem::path(Utf16FromUtf8("büro")));
    std::ofstream("plain.cfg");
  }

  std::string Describe(const std::vector<std::string>& arguments) {
    const StartRequest start = ReadCommandLine(arguments, "9.8.7", storage_);
    if (const auto* edit = std::get_if<EditFile>(&start)) return "edit " + edit->path;
    if (const auto* text = std::get_if<PrintText>(&start)) return "print " + text->text;
    return "refuse " + std::get<RefuseStart>(start).message;
  }

  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
  win32::SystemFiles files_;
  WindowsStorage storage_{files_};
};

struct EditCase {
  std::vector<std::string> arguments;
  const char* path;
};

TEST_F(CommandLineOnWindows, NamesAreJoinedAndDirectoriesFoundAsWindowsSpellsThem) {
  const std::vector<EditCase> cases = {
      {{}, "CHVOX.CFG"},
      {{"-C", "boards"}, "boards\\CHVOX.CFG"},
      {{"-C", "boards", "-C", "two"}, "boards\\two\\CHVOX.CFG"},
      {{"-C", "D:\\boards"}, "D:\\boards\\CHVOX.CFG"},
      {{"-C", "boards", "-C", "D:\\srv"}, "D:\\srv\\CHVOX.CFG"},
      {{"-C", "\\\\server\\bbs\\board 3"}, "\\\\server\\bbs\\board 3\\CHVOX.CFG"},
      {{"-C", "D:\\boards", "-f", "\\alt.cfg"}, "D:\\alt.cfg"},  // the directory's drive, its root
      {{"-f", "C:\\SBBS\\CHVOX.CFG"}, "C:\\SBBS\\CHVOX.CFG"},
      // An operand that is a directory, however it is spelt, names the
      // CHVOX.CFG in it; Windows' names know no case.
      {{"boards\\two"}, "boards\\two\\CHVOX.CFG"},
      {{"boards/two"}, "boards/two\\CHVOX.CFG"},
      {{"boards\\two\\"}, "boards\\two\\CHVOX.CFG"},
      {{"BOARDS\\Two"}, "BOARDS\\Two\\CHVOX.CFG"},
      {{"-C", "boards", "TWO"}, "boards\\TWO\\CHVOX.CFG"},
      {{"büro"}, "büro\\CHVOX.CFG"},
      {{"."}, ".\\CHVOX.CFG"},
      // Any other is the file itself, there or to be made.
      {{"PLAIN.CFG"}, "PLAIN.CFG"},
      {{"boards\\new.cfg"}, "boards\\new.cfg"},
      {{"nowhere\\CHVOX.CFG"}, "nowhere\\CHVOX.CFG"},
  };
  for (const EditCase& c : cases) {
    EXPECT_EQ(Describe(c.arguments), std::string("edit ") + c.path) << testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace chvox
