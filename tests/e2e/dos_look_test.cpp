// The DOS console's look on terminals that can be told it: the text
// palette's own colours (direct colour, or the nearest fixed entries of 256)
// and its blinking underline cursor, the terminal's own cursor back at exit.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

// The colour of the menu's title text (yellow, 14) as the terminal holds it.
std::string TitleColour(const std::string& output) {
  test::VtermTerminal terminal(80, 25);
  terminal.Feed(output);
  VTermScreenCell cell{};
  terminal.CellAt(28, 1, cell);
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) return std::string("default") + (cell.attrs.bold ? " bold" : "");
  if (VTERM_COLOR_IS_RGB(&cell.fg)) {
    return "rgb " + std::to_string(cell.fg.rgb.red) + "," + std::to_string(cell.fg.rgb.green) + "," +
           std::to_string(cell.fg.rgb.blue);
  }
  return "index " + std::to_string(cell.fg.indexed.idx) + (cell.attrs.bold ? " bold" : "");
}

struct ColourCase {
  const char* name;
  std::string term;
  std::string colorterm;  // empty: not set
  std::string title;      // how yellow arrives
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class ColourForms : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourForms, TheTerminalGetsThePalettesOwnColoursWhereItCanBeTold) {
  const ColourCase& param = GetParam();
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.term = param.term;
  if (!param.colorterm.empty()) options.environment = {"COLORTERM=" + param.colorterm};
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All() << session.StandardError();
  ASSERT_EQ(session.screen().Text(28, 1, 9), "Chronivox");
  EXPECT_EQ(TitleColour(session.Output()), param.title);
  session.PressKey(VTERM_KEY_ESCAPE);
  EXPECT_TRUE(ExitsWith(session, 0));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, ColourForms,
    ::testing::Values(ColourCase{"XtermDirect", "xterm-direct", "", "rgb 255,255,85"},
                      ColourCase{"KittyTc", "xterm-kitty", "", "rgb 255,255,85"},
                      ColourCase{"ColortermTruecolor", "xterm-256color", "truecolor", "rgb 255,255,85"},
                      ColourCase{"Colorterm24bit", "xterm-256color", "24bit", "rgb 255,255,85"},
                      ColourCase{"Xterm256FixedEntries", "xterm-256color", "", "index 227"},
                      ColourCase{"Tmux256FixedEntries", "tmux-256color", "", "index 227"},
                      ColourCase{"Xterm16", "xterm-16color", "", "index 11"},
                      ColourCase{"Xterm8Bold", "xterm", "", "index 3 bold"},
                      ColourCase{"ColortermOtherValue", "xterm", "yes", "index 3 bold"},
                      ColourCase{"EightWithColortermTruecolor", "xterm", "truecolor", "rgb 255,255,85"},
                      // terminfo's word that there are no colours stands.
                      ColourCase{"NoColoursWithColortermTruecolor", "vt100", "truecolor", "default bold"}),
    ByName{});

struct CursorCase {
  const char* name;
  std::string term;
  std::vector<std::string> shapes;  // the DECSCUSR parameters sent, start to exit
};

void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

class CursorShape : public ::testing::TestWithParam<CursorCase> {};

// Set after each full frame (xterm's cnorm stops the blinking), put back by
// the entry's Se, and where terminfo says nothing nothing is sent.
TEST_P(CursorShape, IsTheDosUnderlineWhileRunningAndTheTerminalsOwnAfter) {
  const CursorCase& param = GetParam();
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.term = param.term;
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All() << session.StandardError();
  const bool shaped = !param.shapes.empty();
  EXPECT_EQ(session.WaitUntil(DosCursor, shaped ? kWait : 300ms), shaped);
  // A resize repaints the whole frame, which shows the cursor again: the shape stays.
  const size_t before = session.BytesWritten();
  session.Resize(30, 90);
  ASSERT_TRUE(session.WaitUntil(
      [&](const Screen&) { return session.Output().find("\x1b[?25h", before) != std::string::npos; }));
  EXPECT_EQ(DosCursor(session.screen()), shaped);
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(TerminalRestored(session));
  std::vector<std::string> expected = param.shapes;
  if (shaped) expected.insert(expected.begin() + 1, "3");  // again after the resize's repaint
  EXPECT_EQ(CursorShapes(session.Output()), expected);
}

INSTANTIATE_TEST_SUITE_P(E2e, CursorShape,
                         ::testing::Values(CursorCase{"XtermSeIsASteadyBlock", "xterm-256color", {"3", "2"}},
                                           CursorCase{"XtermDirect", "xterm-direct", {"3", "2"}},
                                           CursorCase{"Tmux", "tmux-256color", {"3", "2"}},
                                           // kitty's entry has Tc but no Ss or Se; its own cursor is 0.
                                           CursorCase{"KittyIsKnown", "xterm-kitty", {"3", "0"}},
                                           CursorCase{"RxvtUnicodeSaysNothing", "rxvt-unicode-256color", {}},
                                           CursorCase{"LinuxConsoleSaysNothing", "linux", {}},
                                           CursorCase{"UnknownTerminal", "chvox-no-such-terminal", {}}),
                         ByName{});

}  // namespace
}  // namespace chvox::e2e
