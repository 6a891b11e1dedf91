// The keys the terminal acts on itself, as full-screen programs do: Ctrl-\ is
// Ctrl-Break, Ctrl-L repaints the screen from the console's cells. Behind the
// small-window notice only those keys (and Ctrl-Z) act.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e_support.h"
#include "picture.h"

namespace chvox::e2e {
namespace {

// Each test brings a running session to a known state, sends a raw control byte, and checks either
// how the run ends or what is painted. kPlaces feeds the same starting points to two parameterised
// suites, and Reach returns only once the chosen screen shows its edit. The repaint checks take a
// Picture, damage the screen through WriteStray, wait for the damage to appear, and only then ask
// for the repaint. The last test does this behind the size notice, then enlarges the window to see
// whether earlier keys were kept.
constexpr std::string_view kCtrlBackslash = "\x1c";
constexpr std::string_view kCtrlL = "\x0c";

// Text written to the terminal behind the program's back, as `wall` does.
void WriteStray(const Session& session, std::string_view text) {
  // The process's own descriptor 1 leads to its terminal, so the program must still be running
  // when this is called.
  const std::string path = "/proc/" + std::to_string(session.Pid()) + "/fd/1";
  // O_NOCTTY keeps this terminal from becoming the test process's controlling terminal.
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
}

struct Place {
  const char* name;
  char32_t menuKey;  // 0: the menu itself
  std::u32string edit;
  VTermKey editKey;  // VTERM_KEY_NONE: type `edit` instead
  int column;        // where the edit shows
  int row;
  std::string_view shows;
};

void PrintTo(const Place& c, std::ostream* out) { *out << c.name; }

const std::array kPlaces{
    Place{"Menu", 0, U"", VTERM_KEY_NONE, 1, 10, "   [ESC] exits and saves"},
    Place{"GeneralOptions", U'1', U"y", VTERM_KEY_NONE, 61, 3, "Yes"},
    Place{"StringSettingsMidField", U'2', U"Half a t", VTERM_KEY_NONE, 1, 4, "/***/Half a t"},
    Place{"TextColors", U'3', U"", VTERM_KEY_RIGHT, 1, 3, "Color for the bulletin text"},
    Place{"BackColors", U'4', U"", VTERM_KEY_RIGHT, 1, 3, "Background-color for the bulletin text"},
};

void Reach(Session& session, const Place& place) {
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  // The menu entry stops here, so its `column`, `row` and `shows` are not checked.
  if (place.menuKey == 0) return;
  // The entry found is used directly, so a non-zero menuKey in kPlaces must be a key of kScreens.
  const auto* entry = std::find_if(kScreens.begin(), kScreens.end(),
                                   [&](const ScreenEntry& screen) { return screen.key == place.menuKey; });
  ASSERT_TRUE(OpenScreen(session, *entry)) << session.screen().All();
  // On the colour screens `shows` is the prompt, which is there before any edit. The preview cell
  // is what proves the key acted: Right takes the text colour from 13 to 14, or the background
  // from 0 to 1.
  if (place.editKey != VTERM_KEY_NONE) {
    session.PressKey(place.editKey);
    // The preview's bulletin text (row 15) changes colour.
    ASSERT_TRUE(session.WaitUntil([&](const Screen& s) {
      const ScreenCell cell = s.At(4, 15);
      return place.menuKey == U'3' ? cell.fg == 14 : cell.bg == 1;
    })) << session.screen().All();
  } else {
    session.Type(place.edit);
  }
  ASSERT_TRUE(session.WaitForText(place.column, place.row, place.shows)) << session.screen().All();
}

class CtrlBackslash : public ::testing::TestWithParam<Place> {};

TEST_P(CtrlBackslash, IsCtrlBreak) {
  ScratchDirectory dir;
  WriteFile(dir / kSettingsFile, Record().bytes());
  Session session(Options(dir));
  ASSERT_NO_FATAL_FAILURE(Reach(session, GetParam()));
  session.SendBytes(kCtrlBackslash);
  ASSERT_TRUE(ExitsWith(session, 255));
  EXPECT_EQ(session.screen().All(), "^C\n");
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a file was left beside it";
}

INSTANTIATE_TEST_SUITE_P(E2e, CtrlBackslash, ::testing::ValuesIn(kPlaces), ByName{});

class CtrlL : public ::testing::TestWithParam<Place> {};

TEST_P(CtrlL, RepaintsOverStrayOutputCellForCell) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_NO_FATAL_FAILURE(Reach(session, GetParam()));
  const Picture before = TakePicture(session.screen());
  ASSERT_NO_FATAL_FAILURE(WriteStray(session, "\x1b[0m\r\nMessage from root: the system goes down\r\n"));
  // Without this wait, the comparison after Ctrl-L could pass on the undamaged picture before the
  // stray text had arrived.
  ASSERT_TRUE(session.WaitUntil([&](const Screen& s) { return TakePicture(s) != before; }));
  session.SendBytes(kCtrlL);
  EXPECT_TRUE(session.WaitUntil([&](const Screen& s) { return TakePicture(s) == before; })) << session.screen().All();
  // The key reached no screen: the session goes on as it was.
  session.PressKey(VTERM_KEY_ESCAPE);
  // From the menu one Escape ends the run; from another screen the first only returns to the menu,
  // so a second is needed.
  if (GetParam().menuKey != 0) {
    ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
    session.PressKey(VTERM_KEY_ESCAPE);
  }
  EXPECT_TRUE(ExitsWith(session, 0));
}

INSTANTIATE_TEST_SUITE_P(E2e, CtrlL, ::testing::ValuesIn(kPlaces), ByName{});

// While the notice shows, the program's screen cannot be seen: keys that
// would act on it blind (Escape would save) are dropped, not kept for later.
TEST(SmallWindow, DiscardsKeysButCtrlLAndCtrlBackslash) {
  ScratchDirectory dir;
  WriteFile(dir / kSettingsFile, Record().bytes());
  LaunchOptions options = Options(dir);
  options.columns = 60;
  options.rows = 20;
  Session session(options);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.All().find("at least 80") != std::string::npos; }))
      << session.screen().All();
  const Picture notice = TakePicture(session.screen());
  // At the menu, 2 would open the string screen and abc would be typed into its field.
  session.Type(U"2abc");
  session.PressKey(VTERM_KEY_ESCAPE);
  // The condition is never true, so this spends the full 300 ms, giving a wrongly accepted key
  // time to act.
  session.WaitUntil([](const Screen&) { return false; }, 300ms);
  ASSERT_TRUE(session.Running()) << "Escape acted behind the notice";

  ASSERT_NO_FATAL_FAILURE(WriteStray(session, "\x1b[2;1Hstray"));
  ASSERT_TRUE(session.WaitUntil([&](const Screen& s) { return TakePicture(s) != notice; }));
  session.SendBytes(kCtrlL);
  EXPECT_TRUE(session.WaitUntil([&](const Screen& s) { return TakePicture(s) == notice; })) << session.screen().All();

  // Rows come first: 25 by 80 is large enough for the menu to replace the notice.
  session.Resize(25, 80);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.WaitUntil([](const Screen&) { return false; }, 200ms);
  EXPECT_TRUE(ShowsMenu(session.screen())) << "a key typed behind the notice acted";
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));

  session.Resize(20, 60);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.All().find("at least 80") != std::string::npos; }));
  session.SendBytes(kCtrlBackslash);
  ASSERT_TRUE(ExitsWith(session, 255));
  EXPECT_TRUE(TerminalRestored(session));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().bytes()));
}

}  // namespace
}  // namespace chvox::e2e
