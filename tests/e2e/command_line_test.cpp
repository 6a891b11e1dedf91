// chvoxcfg's command line: --help, -h or --version prints and ends without
// setting up the terminal or touching a file; -C, -f or an operand name the
// file to edit; a command line that names no one file to save is refused
// before the terminal is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

TEST(CommandLine, HelpAndVersionLeaveTheTerminalAndTheDirectoryAlone) {
  for (const char* argument : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(argument);
    ScratchDirectory dir;
    LaunchOptions options = Options(dir);
    options.arguments = {argument};
    Session session(options);
    EXPECT_TRUE(ExitsWith(session, 0));
    const std::string& output = session.Output();
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << "terminal strings sent: " << output;
    EXPECT_TRUE(output.starts_with(argument == std::string("--version") ? "chvoxcfg 2" : "Usage: chvoxcfg [-C DIR]"))
        << output;
    EXPECT_EQ(session.StandardError(), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// Off a terminal too, which the editor refuses; a text that cannot be
// written fails.
TEST(CommandLine, VersionIntoAPipeAndIntoAFullDevice) {
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.program = "/bin/sh";
  options.arguments = {"-c",
                       CHVOX_BINARY " --version | tr a-z A-Z; " CHVOX_BINARY " --help >/dev/full; echo status $?"};
  Session session(options);
  EXPECT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(session.Output().starts_with("CHVOXCFG 2")) << session.Output();
  EXPECT_NE(session.Output().find("\r\nstatus 1\r\n"), std::string::npos) << session.Output();
  EXPECT_NE(session.StandardError().find("chvoxcfg: cannot write to standard output: No space left on device"),
            std::string::npos)
      << session.StandardError();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

struct NamedFileCase {
  const char* name;
  // The arguments, given the directory that holds the boards' files.
  std::function<std::vector<std::string>(const std::filesystem::path& boards)> arguments;
  const char* file;  // the file they name, in that directory
  bool exists;       // there before the run, with a separator of its own
};
void PrintTo(const NamedFileCase& c, std::ostream* out) { *out << c.name; }

class NamedFile : public testing::TestWithParam<NamedFileCase> {};

// Started elsewhere, the editor loads the file named (or creates it there),
// saves the edit into it, and leaves the directory it started in empty.
TEST_P(NamedFile, IsTheFileEditedAndSaved) {
  const NamedFileCase& param = GetParam();
  ScratchDirectory start;
  ScratchDirectory boards;
  const std::string separator = param.exists ? "board2" : "/***/";
  if (param.exists) WriteFile(boards / param.file, Record().Text(field::kSeparator, 79, separator).bytes());
  LaunchOptions options = Options(start);
  options.arguments = param.arguments(boards.path());
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All() << session.StandardError();
  ASSERT_TRUE(OpenScreen(session, kScreens[1]));
  ASSERT_TRUE(session.WaitForText(1, 4, separator)) << session.screen().All();
  session.Type(U"X");
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session));
  session.PressKey(VTERM_KEY_ESCAPE);
  EXPECT_TRUE(ExitsWith(session, 0));
  EXPECT_EQ(session.StandardError(), "");
  EXPECT_TRUE(SameBytes(ReadFile(boards / param.file), Record().Text(field::kSeparator, 79, separator + "X").bytes()));
  EXPECT_TRUE(std::filesystem::is_empty(start.path()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(boards.path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, NamedFile,
    testing::Values(
        NamedFileCase{"Directory",
                      [](const auto& boards) {
                        return std::vector<std::string>{"-C", boards};
                      },
                      "CHVOX.CFG", true},
        NamedFileCase{"File",
                      [](const auto& boards) {
                        return std::vector<std::string>{"-f", boards / "two.cfg"};
                      },
                      "two.cfg", false},
        NamedFileCase{"FileOperand", [](const auto& boards) { return std::vector<std::string>{boards / "two.cfg"}; },
                      "two.cfg", false},
        NamedFileCase{"DirectoryOperand", [](const auto& boards) { return std::vector<std::string>{boards}; },
                      "CHVOX.CFG", true},
        NamedFileCase{"DirectoryOperandMissingItsFile",
                      [](const auto& boards) { return std::vector<std::string>{boards.string() + "/"}; }, "CHVOX.CFG",
                      false},
        // Relative to the directory started in, each -C to the one before.
        NamedFileCase{"RelativeOptions",
                      [](const auto& boards) {
                        return std::vector<std::string>{"-C", "..", "-C", boards.filename(), "-f", "two.cfg"};
                      },
                      "two.cfg", true}),
    ByName());

// The reason and a pointer to --help on standard error, status 1, and not a
// byte to the terminal (nothing of its set-up) nor a file made.
TEST(CommandLine, ARefusedCommandLineTouchesNothing) {
  const std::vector<std::vector<std::string>> refused = {{"--bogus"}, {"a", "b"}, {"-f", "-"}, {"--Help"}};
  for (const std::vector<std::string>& arguments : refused) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    ScratchDirectory dir;
    LaunchOptions options = Options(dir);
    options.arguments = arguments;
    Session session(options);
    EXPECT_TRUE(ExitsWith(session, 1));
    EXPECT_EQ(session.Output(), "");
    const std::string& error = session.StandardError();
    EXPECT_TRUE(error.starts_with("chvoxcfg: ")) << error;
    EXPECT_NE(error.find("chvoxcfg --help"), std::string::npos) << error;
    EXPECT_EQ(Occurrences(error, "\n"), 1U) << error;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

}  // namespace
}  // namespace chvox::e2e
