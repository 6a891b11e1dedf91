// What the program makes of a terminal, in-process: the rows of the
// end-to-end tests of colour forms, cursor shapes, the Alt mode, the mouse
// and the locale, each from the terminfo entry its TERM names and the
// environment.
#include "console/terminal/session_capabilities.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/terminfo.h"
#include "posix/unique_fd.h"

namespace chvox {
namespace {

// The capabilities for `term` and the environment `variables` besides TERM.
SessionCapabilities Sniffed(const std::string& term, std::vector<std::string> variables = {}) {
  variables.push_back("TERM=" + term);
  std::vector<const char*> entries;
  for (const std::string& variable : variables) entries.push_back(variable.c_str());
  entries.push_back(nullptr);
  const Environment environment(entries.data());
  const UniqueFd<> output(open("/dev/null", O_WRONLY | O_CLOEXEC));
  return CapabilitiesOf(ReadTerminfo(environment.Value("TERM"), output.get()), environment);
}

TEST(SessionCapabilities, TheColourFormIsTheEntrysOrCOLORTERMsWhereTheEntryHasColours) {
  struct Case {
    const char* name;
    std::string term;
    std::vector<std::string> environment;
    ColorForm colors;
  };
  const Case cases[] = {
      {"XtermDirect", "xterm-direct", {}, ColorForm::kDirect},
      {"KittyTc", "xterm-kitty", {}, ColorForm::kDirect},
      {"ColortermTruecolor", "xterm-256color", {"COLORTERM=truecolor"}, ColorForm::kDirect},
      {"Colorterm24bit", "xterm-256color", {"COLORTERM=24bit"}, ColorForm::kDirect},
      {"Xterm256FixedEntries", "xterm-256color", {}, ColorForm::kFixed256},
      {"Tmux256FixedEntries", "tmux-256color", {}, ColorForm::kFixed256},
      {"Xterm16", "xterm-16color", {}, ColorForm::kSixteen},
      {"Xterm8Bold", "xterm", {}, ColorForm::kEight},
      {"ColortermOtherValue", "xterm", {"COLORTERM=yes"}, ColorForm::kEight},
      {"EightWithColortermTruecolor", "xterm", {"COLORTERM=truecolor"}, ColorForm::kDirect},
      {"NoColoursWithColortermTruecolor", "vt100", {"COLORTERM=truecolor"}, ColorForm::kNone},
      {"UnknownTerminal", "chvox-no-such-terminal", {}, ColorForm::kEight},
  };
  for (const Case& c : cases) EXPECT_EQ(Sniffed(c.term, c.environment).drawing.colors, c.colors) << c.name;
}

TEST(SessionCapabilities, TheCursorIsTheDosUnderlineWhereTheTerminalCanBeToldAndItsOwnAfter) {
  struct Case {
    const char* name;
    std::string term;
    std::string underline;  // after the entry's cnorm with every full frame
    std::string own;        // with every restore
  };
  const Case cases[] = {
      {"XtermSeIsASteadyBlock", "xterm-256color", "\x1b[3 q", "\x1b[2 q"},
      {"XtermDirect", "xterm-direct", "\x1b[3 q", "\x1b[2 q"},
      {"Tmux", "tmux-256color", "\x1b[3 q", "\x1b[2 q"},
      // kitty's entry has Tc but no Ss or Se; its own cursor is 0.
      {"KittyIsKnown", "xterm-kitty", "\x1b[3 q", "\x1b[0 q"},
      {"RxvtUnicodeSaysNothing", "rxvt-unicode-256color", "", ""},
      {"LinuxConsoleSaysNothing", "linux", "", ""},
      {"UnknownTerminal", "chvox-no-such-terminal", "", ""},
  };
  const UniqueFd<> output(open("/dev/null", O_WRONLY | O_CLOEXEC));
  for (const Case& c : cases) {
    const SessionCapabilities session = Sniffed(c.term);
    EXPECT_EQ(session.drawing.showCursor, ReadTerminfo(c.term, output.get()).showCursor + c.underline) << c.name;
    EXPECT_EQ(session.ownCursor, c.own) << c.name;
  }
}

// xterm names itself in XTERM_VERSION; inside tmux or screen the variable is
// inherited from the outer terminal, which is not the one the program talks to.
TEST(SessionCapabilities, AltAsEscapeIsAskedOfXtermItselfOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::string term;
    bool altAsEscape;
  };
  const Case cases[] = {
      {"Xterm", {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="}, "xterm", true},
      {"XtermWith256Colours", {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="}, "xterm-256color", true},
      {"NotXterm", {"XTERM_VERSION="}, "xterm-256color", false},
      {"InTmux", {"XTERM_VERSION=XTerm(379)", "TMUX=/tmp/tmux-0/default,1,0"}, "xterm", false},
      {"InScreen", {"XTERM_VERSION=XTerm(379)", "STY=1.pts-0.host"}, "xterm", false},
      {"TermIsScreen", {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="}, "screen-256color", false},
      {"TermIsTmux", {"XTERM_VERSION=XTerm(379)", "TMUX=", "STY="}, "tmux-256color", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Sniffed(c.term, c.environment).altAsEscape, c.altAsEscape) << c.name;
}

// The mouse is asked for where the entry says the terminal reports it in the
// SGR form (XM with mode 1006, kmous as CSI <), where the entry names a
// terminal known to, and of tmux under a screen entry; never of a terminal
// that takes only the old form or none.
TEST(SessionCapabilities, TheMouseIsAskedOfTerminalsKnownToReportItInTheSgrForm) {
  struct Case {
    const char* name;
    std::string term;
    std::vector<std::string> environment;
    bool mouse;
  };
  const Case cases[] = {
      {"Xterm", "xterm", {}, true},
      {"Xterm256", "xterm-256color", {}, true},
      {"XtermDirect", "xterm-direct", {}, true},
      {"XtermVt220SaysSoInXmAlone", "xterm-vt220", {}, true},
      {"Vte", "vte-256color", {}, true},
      {"Putty", "putty-256color", {}, true},
      {"KittyIsKnown", "xterm-kitty", {}, true},
      {"TmuxIsKnown", "tmux-256color", {}, true},
      {"StIsKnown", "st-256color", {}, true},
      {"TmuxUnderAScreenEntry", "screen-256color", {"TMUX=/tmp/tmux-0/default,1,0"}, true},
      {"ScreenInsideTmux", "screen", {"TMUX=/tmp/tmux-0/default,1,0", "STY=1.pts-0.host"}, false},
      {"Screen", "screen-256color", {}, false},
      {"ScreenXtermEntryAsksOnlyMode1000", "screen.xterm-256color", {}, false},
      {"RxvtUnicodeOldFormOnly", "rxvt-unicode-256color", {}, false},
      {"LinuxConsole", "linux", {}, false},
      {"Vt100", "vt100", {}, false},
      {"UnknownTerminal", "chvox-no-such-terminal", {}, false},
      {"UnknownTerminalInTmux", "chvox-no-such-terminal", {"TMUX=/tmp/tmux-0/default,1,0"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Sniffed(c.term, c.environment).mouse, c.mouse) << c.name;
}

// The locale's name says the character set, installed or not; LC_ALL, then
// LC_CTYPE, then LANG name it, an empty one passed over.
TEST(SessionCapabilities, Utf8IsWhatTheLocaleForCharacterTypesNames) {
  struct Case {
    std::vector<std::string> environment;
    bool utf8;
  };
  const Case cases[] = {
      {{"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}, true},
      {{"LANG=C", "LC_ALL=C"}, false},
      {{"LANG=xx_XX.UTF-8", "LC_ALL=xx_XX.UTF-8"}, true},
      {{"LANG=xx_XX.ISO-8859-1", "LC_ALL=xx_XX.ISO-8859-1"}, false},
      {{"LANG=en_US.utf8"}, true},
      {{"LC_ALL=de_DE.UTF-8@euro"}, true},
      {{"LC_ALL=", "LC_CTYPE=C", "LANG=C.UTF-8"}, false},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, true},
      {{"LANG=C.UTF-8", "LC_ALL=POSIX"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sniffed("xterm-256color", c.environment).drawing.utf8, c.utf8) << ::testing::PrintToString(c.environment);
  }
}

TEST(Environment, AVariablesValueIsItsFirstAndAnEmptyOneIsNone) {
  const Environment environment{"TERMINAL=x", "TERM", "TERM=xterm", "TERM=vt100", "COLORTERM="};
  EXPECT_EQ(environment.Value("TERM"), "xterm");
  EXPECT_EQ(environment.Value("COLORTERM"), "");
  EXPECT_EQ(environment.Value("LANG"), "");
  EXPECT_EQ(environment.Value("TERMINAL"), "x");
}

}  // namespace
}  // namespace chvox
