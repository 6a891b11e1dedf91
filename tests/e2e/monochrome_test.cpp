// Terminals without colours (terminfo gives no colour count): no colour
// sequence goes to the wire, and the highlight and the active values show in
// reverse video, other bright text in bold.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <optional>

#include "e2e_support.h"
#include "support/wire_scan.h"

namespace chvox::e2e {
namespace {

// How the cells look: the harness's screen reads colours, so the program's
// output is replayed into an emulator of its own for the attributes.
class Attributes {
 public:
  explicit Attributes(std::string_view output) : vt_(vterm_new(25, 80), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_input_write(vt_.get(), output.data(), output.size());
  }
  // "reverse", "bold", both or neither across the run of cells.
  std::string Of(int column, int row, int length = 1) const {
    std::optional<std::string> look;
    for (int c = column; c < column + length; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
      // Boldness does not show on a blank.
      const bool blank = cell.chars[0] == 0 || cell.chars[0] == ' ';
      const std::string here = std::string(cell.attrs.reverse ? "reverse" : "") + (cell.attrs.bold ? "bold" : "");
      if (blank && !cell.attrs.reverse) continue;
      if (look && here != *look) return "mixed";
      look = here;
    }
    return look.value_or("");
  }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_;
};

class NoColours : public ::testing::TestWithParam<std::string> {};

TEST_P(NoColours, TheHighlightShowsInReverseVideoAndNoColourGoesOut) {
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.term = GetParam();
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All() << session.StandardError();
  EXPECT_EQ(Attributes(session.Output()).Of(2, 1, 26), "bold") << "the banner";
  EXPECT_EQ(Attributes(session.Output()).Of(1, 5, 28), "") << "a menu line";

  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << session.screen().All();
  {
    const Attributes look(session.Output());
    EXPECT_EQ(look.Of(1, 3, 27), "reverse") << "the highlighted prompt, blanks too";
    EXPECT_EQ(look.Of(1, 4, 31), "") << "a prompt not highlighted";
    EXPECT_EQ(look.Of(2, 1, 18), "bold") << "the title";
  }
  session.PressKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.WaitUntil([&](const Screen&) { return Attributes(session.Output()).Of(1, 4, 31) == "reverse"; }))
      << "the highlight moved down";
  EXPECT_EQ(Attributes(session.Output()).Of(1, 3, 27), "");
  // The colour numbers still work: Right raises the headings' colour.
  session.PressKey(VTERM_KEY_RIGHT);
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();

  ASSERT_TRUE(OpenScreen(session, kScreens[0])) << session.screen().All();
  ASSERT_TRUE(session.WaitForText(1, 16, "%"));
  {
    const Attributes look(session.Output());
    EXPECT_EQ(look.Of(61, 3, 2), "reverse") << "the active answer";
    EXPECT_EQ(look.Of(61, 4, 2), "bold") << "an answer not active";
    EXPECT_EQ(look.Of(1, 13, 13), "bold") << "a value not active";
  }
  session.PressKey(VTERM_KEY_UP);  // to the last field, the ANSI-code character
  ASSERT_TRUE(session.WaitUntil([&](const Screen&) { return Attributes(session.Output()).Of(1, 16) == "reverse"; }))
      << "the active field";
  EXPECT_EQ(Attributes(session.Output()).Of(61, 3, 2), "bold");
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));

  EXPECT_EQ(test::ColourSgr(session.Output()), "");
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().Word(field::kFgHeading, 0).bytes()));
  EXPECT_TRUE(TerminalRestored(session));
}

// Outside UTF-8 the frames come from the DEC line-drawing set, whose terminfo
// strings carry padding for real VT220s ("\E(0$<2>"): the padding is not sent.
// Nor is any absolute column or row move, which these terminals lack.
TEST_P(NoColours, LineDrawingWithoutPaddingOrAbsoluteMoves) {
  ScratchDirectory dir;
  LaunchOptions options = Options(dir);
  options.term = GetParam();
  options.locale = "C";
  Session session(options);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All() << session.StandardError();
  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << session.screen().All();
  ASSERT_TRUE(session.WaitForText(1, 21, "\u250c\u2500\u2500")) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  const std::string output = session.Output();
  EXPECT_EQ(output.find("$<"), std::string::npos);
  EXPECT_EQ(test::AbsoluteMoves(output, false, false), "");
}

INSTANTIATE_TEST_SUITE_P(E2e, NoColours, ::testing::Values("vt100", "vt220"),
                         [](const ::testing::TestParamInfo<std::string>& term) { return term.param; });

}  // namespace
}  // namespace chvox::e2e
