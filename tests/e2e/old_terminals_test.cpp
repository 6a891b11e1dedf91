// Terminals whose cursor addressing is not the ANSI form the program sends are
// refused as a dumb one is, before anything is drawn or created. (The ANSI
// ones without colours, vt100 and vt220, are driven: monochrome_test.cpp.)
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

struct OldTerminal {
  const char* name;
  std::string term;
};

void PrintTo(const OldTerminal& c, std::ostream* out) { *out << c.name; }

// Whether terminfo knows `term` (vt52 is in ncurses-base, the others in ncurses-term).
bool Known(const std::string& term) { return std::system(("infocmp " + term + " >/dev/null 2>&1").c_str()) == 0; }

class NonAnsiTerminal : public ::testing::TestWithParam<OldTerminal> {};

TEST_P(NonAnsiTerminal, IsRefusedAsADumbOneIs) {
  const std::string& term = GetParam().term;
  if (!Known(term)) GTEST_SKIP() << "terminfo has no " << term << "; apt-get install ncurses-term";
  const auto refusal = [](const std::string& type) {
    ScratchDirectory dir;
    LaunchOptions options = Options(dir);
    options.term = type;
    Session session(options);
    EXPECT_TRUE(ExitsWith(session, 1)) << type;
    EXPECT_EQ(session.screen().All(), "") << type << " was drawn on";
    EXPECT_EQ(session.Output(), "") << type << " was sent bytes";
    EXPECT_FALSE(std::filesystem::exists(dir / kSettingsFile)) << type;
    EXPECT_TRUE(TerminalRestored(session));
    return session.StandardError();
  };
  const std::string message = refusal(term);
  EXPECT_EQ(message, "chvoxcfg: this terminal (TERM=" + term + ") has no ANSI cursor addressing\n");
  std::string dumb = refusal("dumb");
  dumb.replace(dumb.find("dumb"), 4, term);
  EXPECT_EQ(message, dumb) << "not the message a dumb terminal gets";
}

// A terminfo directory of one's own holds an entry of any name: the refusal
// names it with its control characters as \xNN, so the name cannot retitle
// the window it is shown in.
TEST(E2eNonAnsiTerminal, NamesAHostileTypeEscaped) {
  if (!Known("vt52")) GTEST_SKIP() << "terminfo has no vt52";
  ScratchDirectory dir;
  const std::filesystem::path entries = dir / "terminfo";
  const std::string source = (dir / "vt52.src").string();
  ASSERT_EQ(
      std::system(("infocmp vt52 >'" + source + "' && tic -o '" + entries.string() + "' '" + source + "'").c_str()), 0);
  const std::string name = "vt52\x1b]0;pwned\a\xc2\x9b";
  std::filesystem::copy_file(entries / "v" / "vt52", entries / "v" / name);
  LaunchOptions options = Options(dir);
  options.term = name;
  options.environment = {"TERMINFO=" + entries.string()};
  Session session(options);
  EXPECT_TRUE(ExitsWith(session, 1));
  EXPECT_EQ(session.StandardError(),
            "chvoxcfg: this terminal (TERM=vt52\\x1B]0;pwned\\x07\\xC2\\x9B) has no ANSI cursor addressing\n");
}

INSTANTIATE_TEST_SUITE_P(E2e, NonAnsiTerminal,
                         ::testing::Values(OldTerminal{"Vt52", "vt52"}, OldTerminal{"Adm3a", "adm3a"},
                                           OldTerminal{"Wy50", "wy50"}, OldTerminal{"Hp", "hp"}),
                         ByName{});

}  // namespace
}  // namespace chvox::e2e
