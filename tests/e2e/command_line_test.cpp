// chvoxcfg's command line: --help, -h or --version alone prints and ends
// without setting up the terminal or touching a file; every other command
// line starts the editor as if it were empty.
#include <gtest/gtest.h>

#include <filesystem>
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
    EXPECT_TRUE(output.starts_with(argument == std::string("--version") ? "chvoxcfg 2" : "Usage: chvoxcfg\r\n"))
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

// Nobody can have started the editor with these to see its usage, so they
// start it as before.
TEST(CommandLine, AnyOtherArgumentsAreIgnored) {
  const std::vector<std::vector<std::string>> ignored = {{"--help", "--version"}, {"-v"}, {"--Help"}, {"CHVOX.CFG"}};
  for (const std::vector<std::string>& arguments : ignored) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    ScratchDirectory dir;
    LaunchOptions options = Options(dir);
    options.arguments = arguments;
    Session session(options);
    ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
    session.PressKey(VTERM_KEY_ESCAPE);
    EXPECT_TRUE(ExitsWith(session, 0));
    EXPECT_TRUE(ReadFile(dir / kSettingsFile).has_value());
  }
}

}  // namespace
}  // namespace chvox::e2e
