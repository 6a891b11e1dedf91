// The main paths under the terminals operators use: each shows the same glyphs
// and colours and saves the same bytes. Last, once inside a real tmux.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "tmux.h"

namespace chvox::e2e {
namespace {

constexpr char32_t kShade = U'\u2593';
// The line-drawing set's checkerboard, which stands in for the shade there.
constexpr char32_t kCheckerboard = U'\u2592';
const std::u32string kFrameTop = U"\u250C" + std::u32string(77, U'\u2500') + U"\u2510";
const std::u32string kFrameBottom = U"\u2514" + std::u32string(77, U'\u2500') + U"\u2518";
constexpr std::u32string_view kBulletinText = U"Bulletin text: Hope you enjoy this utility from KLV";

// The help box, drawn the same on every screen: frame in colour 9.
::testing::AssertionResult ShowsHelpFrame(const Screen& screen) {
  for (auto result : {Shows(screen, 1, 21, kFrameTop, 9, 0), Shows(screen, 1, 22, U"\u2502", 9, 0),
                      Shows(screen, 79, 22, U"\u2502", 9, 0), Shows(screen, 1, 23, U"\u2502", 9, 0),
                      Shows(screen, 79, 23, U"\u2502", 9, 0), Shows(screen, 1, 24, kFrameBottom, 9, 0)}) {
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

// The string screen as first drawn: the active field white with light blue
// shading, the inactive ones light blue with blue shading.
::testing::AssertionResult ShowsStringFields(const Screen& screen, char32_t shade) {
  for (auto result : {Shows(screen, 1, 1, U" String config... ", 14, 0),
                      Shows(screen, 1, 3, U"String to separate the bulletins in the NEWS.TXT-file:", 13, 0),
                      Shows(screen, 1, 4, U"/***/", 15, 0), Shows(screen, 6, 4, std::u32string(74, shade), 9, 0),
                      Shows(screen, 1, 7, U"Press ENTER to continue ...", 9, 0),
                      Shows(screen, 28, 7, std::u32string(52, shade), 1, 0), ShowsHelpFrame(screen)}) {
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

// Through the menu, the string screen and the text colour screen (one colour
// raised), back, and saved.
bool WholeMenuShown(const Screen& screen) { return static_cast<bool>(ShowsMenu(screen)); }

void WalkTheMainPaths(Session& session, char32_t shade, const std::filesystem::path& file) {
  const Screen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  // The first rows can show before the rest of the frame has been read.
  session.WaitUntil(WholeMenuShown);
  EXPECT_TRUE(ShowsMenu(screen));

  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << screen.All();
  EXPECT_TRUE(ShowsStringFields(screen, shade));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();

  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << screen.All();
  EXPECT_TRUE(Shows(screen, 1, 3, U"Color for the bulletin text", 15, 1));
  EXPECT_TRUE(Shows(screen, 4, 11, U"\u250C" + std::u32string(27, U'\u2500') + U"\u2510", 9, 0));
  EXPECT_TRUE(Shows(screen, 1, 12, U"\u2500\u2500\u2500\u2524", 9, 0));
  EXPECT_TRUE(Shows(screen, 4, 13, U"\u2514" + std::u32string(27, U'\u2500') + U"\u2518", 9, 0));
  EXPECT_TRUE(Shows(screen, 4, 15, kBulletinText, 13, 0));
  EXPECT_TRUE(ShowsHelpFrame(screen));
  session.PressKey(VTERM_KEY_RIGHT);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 14; })) << screen.All();
  EXPECT_TRUE(Shows(screen, 4, 15, kBulletinText, 14, 0));
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << screen.All();
  session.WaitUntil(WholeMenuShown);
  EXPECT_TRUE(ShowsMenu(screen)) << "after the snapshot's restore";

  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(file), Record().Word(field::kFgText, 14).bytes()));
  EXPECT_NE(screen.All().find(" Bye for now..."), std::string::npos) << screen.All();
  EXPECT_TRUE(TerminalRestored(session));
}

struct TerminalCase {
  const char* name;
  std::string term;
  std::string locale;
  char32_t shade;
  bool alternateScreen;
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class TerminalType : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalType, ShowsTheSamePictureAndSavesTheSameBytes) {
  const TerminalCase& param = GetParam();
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.term = param.term;
  options.locale = param.locale;
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All() << session.StandardError();
  EXPECT_EQ(session.screen().AltScreen(), param.alternateScreen);
  WalkTheMainPaths(session, param.shade, dir / kSettingsFile);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, TerminalType,
    ::testing::Values(TerminalCase{"Xterm256", "xterm-256color", "C.UTF-8", kShade, true},
                      TerminalCase{"Xterm8Colours", "xterm", "C.UTF-8", kShade, true},
                      TerminalCase{"Screen256", "screen-256color", "C.UTF-8", kShade, true},
                      TerminalCase{"Tmux256", "tmux-256color", "C.UTF-8", kShade, true},
                      // The Linux console has no alternate screen.
                      TerminalCase{"LinuxConsole", "linux", "C.UTF-8", kShade, false},
                      TerminalCase{"UnknownTermFallsBackToAnsi", "chvox-no-such-terminal", "C.UTF-8", kShade, true},
                      TerminalCase{"CLocaleLineDrawing", "xterm-256color", "C", kCheckerboard, true},
                      TerminalCase{"CLocale8Colours", "xterm", "C", kCheckerboard, true},
                      // The locale's name says the character set, installed or not.
                      TerminalCase{"Utf8LocaleNotInstalled", "xterm-256color", "xx_XX.UTF-8", kShade, true},
                      TerminalCase{"Latin1Locale", "xterm-256color", "xx_XX.ISO-8859-1", kCheckerboard, true}),
    ByName{});

TEST(RealTmux, ShowsTheMenuAndAColourScreenAndSaves) {
  if (!Tmux::Installed()) GTEST_SKIP() << "tmux is not installed; apt-get install tmux";
  ScratchDirectory dir;
  Tmux tmux(dir);
  int status = 0;
  // The shell records the exit status: tmux 3.3 at times marks a pane dead
  // without collecting its process's status.
  const std::filesystem::path statusFile = dir / "status";
  const std::string started =
      tmux.Run("new-session -d -s e2e -x 80 -y 25 -c " + dir.path().string() +
                   " 'env -u LINES -u COLUMNS LANG=C.UTF-8 LC_ALL=C.UTF-8 " CHVOX_BINARY "; echo $? >" +
                   statusFile.string() + "'",
               &status);
  ASSERT_EQ(status, 0) << started;
  Screen screen(25, 80);
  ASSERT_TRUE(tmux.WaitUntil(screen, MenuShown)) << screen.All();
  tmux.WaitUntil(screen, WholeMenuShown);
  EXPECT_TRUE(ShowsMenu(screen));

  tmux.Run("send-keys -t e2e 3");
  ASSERT_TRUE(tmux.WaitUntil(screen, [](const Screen& s) { return s.Row(1) == " Textcolor config..."; }))
      << screen.All();
  EXPECT_TRUE(Shows(screen, 1, 3, U"Color for the bulletin text", 15, 1));
  EXPECT_TRUE(Shows(screen, 4, 11, U"\u250C" + std::u32string(27, U'\u2500') + U"\u2510", 9, 0));
  EXPECT_TRUE(Shows(screen, 4, 15, kBulletinText, 13, 0));
  EXPECT_TRUE(ShowsHelpFrame(screen));
  tmux.Run("send-keys -t e2e Right");
  ASSERT_TRUE(tmux.WaitUntil(screen, [](const Screen& s) { return s.At(4, 15).fg == 14; })) << screen.All();
  tmux.Run("send-keys -t e2e Escape");
  ASSERT_TRUE(tmux.WaitUntil(screen, MenuShown)) << screen.All();
  tmux.Run("send-keys -t e2e Escape");
  const auto exitText = [&] {
    const std::optional<Bytes> bytes = ReadFile(statusFile);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("none");
  };
  ASSERT_TRUE(tmux.WaitUntil(screen, [&](const Screen&) { return exitText() == "0\n"; }))
      << "exit status: " << exitText();
  // A dead pane's last screen goes to the history.
  const std::string history = tmux.Run("capture-pane -p -S - -t e2e");
  EXPECT_NE(history.find(" Bye for now..."), std::string::npos) << history;
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().Word(field::kFgText, 14).bytes()));
}

}  // namespace
}  // namespace chvox::e2e
