/*
 * Drives the string settings screen with scripted keys and checks the saved record, the
 * highlighting and the beeps. Each test prepares the Session's settings, hands Run the keys, then
 * reads the State, console and device. The three text fields form a ring: Enter and Down go
 * forward, Up goes back. Edits survive moving between fields, and Escape leaves with them stored.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/screens.h"
#include "support/screen_session.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AttrAt;
using test::RowText;
using test::RunHasAttr;
using test::TrimmedRow;

constexpr char kShade = '\xB2';
// Values start at column 1, so a row is enough to find one; item n is at index n - 1.
constexpr int kValueRows[] = {4, 7, 10};

using test::Char;
using Session = test::ScreenSession<StringSettingsScreen>;

TEST(StringSettingsScreenTest, DrawsTheThreeFieldsWithTheFirstHighlighted) {
  Session s;
  const SettingsRecord before = s.state.settings;
  s.Run({});
  const Console& c = s.console();
  // Drawing the fields and leaving must not alter the default texts.
  EXPECT_EQ(s.state.settings, before);
  EXPECT_EQ(TrimmedRow(c, 1), " String config...");
  EXPECT_TRUE(RunHasAttr(c, 1, 1, 18, 0x0E));

  struct FieldRows {
    int row;
    std::string prompt;
    std::string value;
    uint8_t valueAttr, shadeAttr;
  };
  // The active field differs in both parts: value 0x0F and shades 0x09, against 0x09 and 0x01 for
  // the other two.
  const FieldRows fields[] = {
      {4, "String to separate the bulletins in the NEWS.TXT-file:", "/***/", 0x0F, 0x09},
      {7, "Enter the message displayed when prompting user to press [ENTER]:", "Press ENTER to continue ...", 0x09,
       0x01},
      {10, "Enter the message displayed when asking to press [ENTER] for more:", "Press ENTER for more ...", 0x09,
       0x01},
  };
  for (const FieldRows& f : fields) {
    EXPECT_EQ(TrimmedRow(c, f.row - 1), f.prompt);
    EXPECT_TRUE(RunHasAttr(c, f.row - 1, 1, static_cast<int>(f.prompt.size()), 0x0D));
    const int length = static_cast<int>(f.value.size());
    EXPECT_EQ(RowText(c, f.row), f.value + std::string(79 - f.value.size(), kShade) + " ");
    EXPECT_TRUE(RunHasAttr(c, f.row, 1, length, f.valueAttr)) << "row " << f.row;
    EXPECT_TRUE(RunHasAttr(c, f.row, length + 1, 79, f.shadeAttr)) << "row " << f.row;
  }
}

struct NavCase {
  const char* name;
  std::vector<Key> keys;
  int activeItem;  // highlighted when Escape leaves
  std::function<void(SettingsRecord&)> change;
};

TEST(StringSettingsScreenTest, MovesThroughTheFieldsAndWrapsAtBothEnds) {
  // Keys type at the end of the stored text, hence the += in the expected edits. Reaching item 2
  // from item 3 takes two Ups, the first wrapping from item 1 to 3.
  const NavCase cases[] = {
      {"Escape keeps the text typed so far", {Char('!')}, 1, [](auto& r) { r.separator += "!"; }},
      {"Enter goes to item 2", {keys::kEnter, Char('x')}, 2, [](auto& r) { r.continueMessage += "x"; }},
      {"Down Down goes to item 3", {keys::kDown, keys::kDown, Char('x')}, 3, [](auto& r) { r.moreMessage += "x"; }},
      {"Down on item 3 wraps to item 1",
       {keys::kDown, keys::kDown, keys::kDown, Char('x')},
       1,
       [](auto& r) { r.separator += "x"; }},
      {"Enter on item 3 wraps to item 1",
       {keys::kEnter, keys::kEnter, keys::kEnter, Char('x')},
       1,
       [](auto& r) { r.separator += "x"; }},
      {"Up on item 1 wraps to item 3", {keys::kUp, Char('x')}, 3, [](auto& r) { r.moreMessage += "x"; }},
      {"Up on item 3 goes to item 2", {keys::kUp, keys::kUp, Char('x')}, 2, [](auto& r) { r.continueMessage += "x"; }},
      {"Up on item 2 goes to item 1", {keys::kDown, keys::kUp, Char('x')}, 1, [](auto& r) { r.separator += "x"; }},
      {"every field keeps its edit",
       {Char('a'), keys::kDown, Char('b'), keys::kDown, keys::kBackspace, Char('c')},
       3,
       [](auto& r) {
         r.separator += "a";
         r.continueMessage += "b";
         // Backspace removes the last character and c takes its place, so the length stays the
         // same.
         r.moreMessage.back() = 'c';
       }},
  };
  for (const NavCase& n : cases) {
    Session s;
    SettingsRecord expected = s.state.settings;
    n.change(expected);
    s.Run(n.keys);
    EXPECT_EQ(s.state.settings, expected) << n.name;
    for (int item = 1; item <= 3; ++item) {
      EXPECT_EQ(AttrAt(s.console(), 1, kValueRows[item - 1]), item == n.activeItem ? 0x0F : 0x09)
          << n.name << ", item " << item;
    }
    EXPECT_FALSE(s.state.nav.escapeFlag) << n.name;
  }
}

TEST(StringSettingsScreenTest, EmptiedTextsAreStoredEmpty) {
  Session s;
  s.state.settings.separator = "ab";
  s.state.settings.continueMessage = "c";
  s.state.settings.moreMessage = "";
  // The Backspaces match the lengths set above, 2 and 1, plus one for the field that starts empty.
  s.Run({keys::kBackspace, keys::kBackspace, keys::kDown, keys::kBackspace, keys::kDown, keys::kBackspace});
  EXPECT_EQ(s.state.settings.separator, "");
  EXPECT_EQ(s.state.settings.continueMessage, "");
  EXPECT_EQ(s.state.settings.moreMessage, "");
  // The last Backspace found the field empty.
  EXPECT_EQ(s.device.BeepCount(), 1);
  EXPECT_EQ(RowText(s.console(), 4, 1, 2), std::string(2, kShade));
}

TEST(StringSettingsScreenTest, AFullFieldTakesNoMoreAndLeavingCutsTo79) {
  Session s;
  s.state.settings.separator = std::string(79, 's');
  // Ninety characters are set directly, past what typing allows. The x typed there is refused like
  // the one in the full first field, giving two beeps in all, and the text ends up trimmed to 79.
  s.state.settings.continueMessage = std::string(90, 'c');
  s.Run({Char('x'), keys::kDown, Char('x')});
  EXPECT_EQ(s.device.BeepCount(), 2);
  EXPECT_EQ(s.state.settings.separator, std::string(79, 's'));
  EXPECT_EQ(s.state.settings.continueMessage, std::string(79, 'c'));
}

}  // namespace
}  // namespace chvox
