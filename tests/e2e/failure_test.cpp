// Runs that cannot go ahead: a fatal I/O error at start, and a standard input,
// output or terminal the program cannot work with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

// The screen's lines that read like a fatal I/O error line for `code`.
std::vector<std::string> ErrorLines(const Screen& screen, std::string_view code) {
  const std::regex line("Runtime error " + std::string(code) + " at [!-~][ -~]*\\.");
  std::vector<std::string> found;
  for (int row = 1; row <= screen.Rows(); ++row) {
    if (std::regex_match(screen.Row(row), line)) found.push_back(screen.Row(row));
  }
  return found;
}

TEST(FatalIoError, DirectoryNamedLikeTheFileStopsTheProgramWithError5) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir / kSettingsFile);
  Session session(Options(dir));
  ASSERT_TRUE(ExitsWith(session, 5));
  const Screen& screen = session.screen();
  EXPECT_EQ(ErrorLines(screen, "005").size(), 1U) << screen.All();
  // Printed on the normal screen, so the line was written after leaving the
  // alternate one, and it is the only thing there.
  EXPECT_EQ(screen.All(), screen.Row(1) + "\n");
  EXPECT_TRUE(TerminalRestored(session));
  // One line on standard error names the file.
  EXPECT_NE(session.StandardError().find("CHVOX.CFG"), std::string::npos) << session.StandardError();
  EXPECT_TRUE(session.StandardError().ends_with("\n"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / kSettingsFile));
  EXPECT_TRUE(std::filesystem::is_empty(dir / kSettingsFile));
}

// An existing file the program may not open is never truncated or replaced:
// error 5 and the file as it was. Root opens any file, so as root the program
// runs as an unprivileged user.
TEST(Unwritable, AFileWithNoAccessStaysAsItWas) {
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  if (geteuid() == 0) {
    options.user = 65534;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  }
  WriteFile(dir / kSettingsFile, Bytes(20, 0x55));
  std::filesystem::permissions(dir / kSettingsFile, std::filesystem::perms::none);
  Session session(options);
  ASSERT_TRUE(ExitsWith(session, 5));
  EXPECT_EQ(ErrorLines(session.screen(), "005").size(), 1U) << session.screen().All();
  EXPECT_TRUE(TerminalRestored(session));
  std::filesystem::permissions(dir / kSettingsFile, std::filesystem::perms::owner_read);
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Bytes(20, 0x55)));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a file was left beside it";
}

struct RefusalCase {
  const char* name;
  std::string term;
  bool inputIsTerminal;
  bool outputIsTerminal = true;
  bool fileExists = false;  // a CHVOX.CFG of 7 bytes, to be left alone
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// One clear line on standard error, status 1, and CHVOX.CFG neither created nor
// touched.
TEST_P(Refusal, EndsWithStatus1AndLeavesTheFileAlone) {
  const RefusalCase& param = GetParam();
  ScratchDirectory dir;
  const Bytes existing(7, 0x01);
  if (param.fileExists) WriteFile(dir / kSettingsFile, existing);
  LaunchOptions options = Options(dir);
  options.term = param.term;
  options.inputIsTerminal = param.inputIsTerminal;
  options.outputIsTerminal = param.outputIsTerminal;
  Session session(options);
  ASSERT_TRUE(ExitsWith(session, 1));
  const std::string& error = session.StandardError();
  EXPECT_TRUE(error.ends_with("\n")) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_GT(error.size(), 10U) << error;
  if (param.fileExists) {
    EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), existing));
  } else {
    EXPECT_FALSE(std::filesystem::exists(dir / kSettingsFile));
  }
  EXPECT_EQ(session.screen().All(), "") << "drew on a terminal it refused";
  EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(E2e, Refusal,
                         ::testing::Values(RefusalCase{"InputNotATerminal", "xterm-256color", false},
                                           RefusalCase{"OutputNotATerminal", "xterm-256color", true, false},
                                           RefusalCase{"DumbTerminal", "dumb", true},
                                           RefusalCase{"DumbTerminalWithoutInput", "dumb", false},
                                           RefusalCase{"DumbTerminalWithAFile", "dumb", true, true, true}),
                         ByName{});

}  // namespace
}  // namespace chvox::e2e
