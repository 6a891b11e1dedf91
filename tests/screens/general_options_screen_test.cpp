/*
 * Drives the general options screen with scripted keys and checks the settings left in State, the
 * text and colours on the console, and which item is highlighted. A Session holds the State and
 * the device; a test adjusts the settings first, passes its keys to Run and inspects the console
 * afterwards. Items 1 and 2 are Yes/No answers toggled by a key, items 3 to 6 are text fields
 * whose contents go back into the record. Coordinates count from 1; RowText and RunHasAttr take
 * the row first, AttrAt the column first.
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

using test::Char;
using Session = test::ScreenSession<GeneralOptionsScreen>;

// Where each item's answer or value starts on the screen with the default more-message.
struct ItemCell {
  int column, row;
};
// Indexed by item number minus one. An answer starts after its 60-column prompt, a field value at
// column 1 of the row below its prompt.
constexpr ItemCell kItemCells[] = {{61, 3}, {61, 4}, {1, 7}, {1, 10}, {1, 13}, {1, 16}};

TEST(GeneralOptionsScreenTest, DrawsEveryItemWithTheFirstHighlighted) {
  Session s;
  s.Run({});
  const Console& c = s.console();
  EXPECT_EQ(TrimmedRow(c, 1), " General options config...");
  EXPECT_TRUE(RunHasAttr(c, 1, 1, 27, 0x0E));

  EXPECT_EQ(TrimmedRow(c, 3), "Use NC's own Press ENTER for more                         : No");
  EXPECT_EQ(TrimmedRow(c, 4), "Disable user from pressing the 'S'-key to stop bulletins  : No");
  // No takes the same three columns as Yes, so columns 63 and 64 are both blank.
  EXPECT_EQ(RowText(c, 3, 61, 64), "No  ");
  for (int row : {3, 4}) EXPECT_TRUE(RunHasAttr(c, row, 1, 60, 0x0D));
  EXPECT_TRUE(RunHasAttr(c, 3, 61, 63, 0x0F));
  EXPECT_TRUE(RunHasAttr(c, 4, 61, 63, 0x09));

  struct FieldRows {
    int row;
    std::string prompt;
    std::string value;
    int shades;
  };
  // Value and shades together give each field's width: 1 + 4 = 5, 2 + 1 = 3, 13 + 53 = 66 and 1 +
  // 0 = 1.
  const FieldRows fields[] = {
      {7, "Bulletins before stop compile (0 = All in NEWS.TXT) ?", "0", 4},
      {10, "Enter the number of rows before 'Press ENTER for more ...'-message...", "24", 1},
      {13, "Path for the generated files (NEWS.ANS/NEWS.ASC):", "C:\\SBBS\\TEXT\\", 53},
      {16, "Character to specify ANSI-codes on bulletin lines:", "%", 0},
  };
  for (const FieldRows& f : fields) {
    EXPECT_EQ(TrimmedRow(c, f.row - 1), f.prompt);
    EXPECT_TRUE(RunHasAttr(c, f.row - 1, 1, static_cast<int>(f.prompt.size()), 0x0D));
    const int length = static_cast<int>(f.value.size());
    EXPECT_EQ(TrimmedRow(c, f.row), f.value + std::string(static_cast<size_t>(f.shades), kShade));
    EXPECT_TRUE(RunHasAttr(c, f.row, 1, length, 0x09)) << "row " << f.row;
    // The one-character field is already full, so it has no shaded run to check.
    if (f.shades > 0) {
      EXPECT_TRUE(RunHasAttr(c, f.row, length + 1, length + f.shades, 0x01)) << "row " << f.row;
    }
  }

  // The cursor waits just after the first answer.
  EXPECT_EQ(c.CursorColumn(), 64);
  EXPECT_EQ(c.CursorRow(), 3);
}

struct NavCase {
  const char* name;
  std::vector<Key> keys;
  int activeItem;  // highlighted when Escape leaves
  // Applies the expected edit to a copy of the starting record, so comparing whole records also
  // catches a stray write to another field.
  std::function<void(SettingsRecord&)> change;
};

TEST(GeneralOptionsScreenTest, MovesThroughTheItemsAndWrapsAtBothEnds) {
  // Typed characters go after the stored text: 0 then 5 reads as 05, which is 5, and 24 then 1 as
  // 241. In the hexadecimal case Backspace erases the 0 first, leaving $FF, which is 255. Cases
  // that end on item 2 arrive there from item 1, because arriving from item 3 leaves answer 2 in
  // 0x0B until it is redrawn.
  const NavCase cases[] = {
      {"Enter on item 1 goes to item 2", {keys::kEnter, Char('y')}, 2, [](auto& r) { r.disableStopKey = 1; }},
      {"Down on item 2 edits item 3 in the same pass",
       {keys::kDown, keys::kDown, Char('5')},
       3,
       [](auto& r) { r.bulletinsBeforeStop = 5; }},
      {"Enter walks down the text fields",
       {keys::kEnter, keys::kEnter, keys::kEnter, Char('1')},
       4,
       [](auto& r) { r.rowsBeforeMore = 241; }},
      {"Up on item 1 wraps to item 6",
       {keys::kUp, keys::kBackspace, Char('#')},
       6,
       [](auto& r) { r.ansiCodeChar = "#"; }},
      {"Up walks up the text fields", {keys::kUp, keys::kUp, Char('X')}, 5, [](auto& r) { r.outputPath += "X"; }},
      {"Down on item 6 wraps to item 1",
       {keys::kUp, keys::kDown, Char('y')},
       1,
       [](auto& r) { r.useHostMorePrompt = 1; }},
      {"Enter on item 6 wraps to item 1",
       {keys::kUp, keys::kEnter, keys::kEnter, Char('Y')},
       2,
       [](auto& r) { r.disableStopKey = 1; }},
      {"Up on item 2 goes to item 1", {keys::kDown, keys::kUp, Char('y')}, 1, [](auto& r) { r.useHostMorePrompt = 1; }},
      {"six Downs come round to item 1",
       {keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, Char('y')},
       1,
       [](auto& r) { r.useHostMorePrompt = 1; }},
      {"Escape in a field keeps what was typed",
       {keys::kDown, keys::kDown, keys::kDown, keys::kBackspace, Char('0')},
       4,
       [](auto& r) { r.rowsBeforeMore = 20; }},
      {"hexadecimal counts are converted",
       {keys::kDown, keys::kDown, keys::kBackspace, Char('$'), Char('F'), Char('F')},
       3,
       [](auto& r) { r.bulletinsBeforeStop = 255; }},
      {"a count that is no number stores 0",
       {keys::kDown, keys::kDown, keys::kDown, Char('a')},
       4,
       [](auto& r) { r.rowsBeforeMore = 0; }},
  };
  for (const NavCase& n : cases) {
    Session s;
    // The copy must be taken before Run edits the session's settings.
    SettingsRecord expected = s.state.settings;
    n.change(expected);
    s.Run(n.keys);
    EXPECT_EQ(s.state.settings, expected) << n.name;
    for (int item = 1; item <= 6; ++item) {
      const ItemCell cell = kItemCells[item - 1];
      EXPECT_EQ(AttrAt(s.console(), cell.column, cell.row), item == n.activeItem ? 0x0F : 0x09)
          << n.name << ", item " << item;
    }
    // The flag lives in State, which outlasts the screen, so it must be down again on return.
    EXPECT_FALSE(s.state.nav.escapeFlag) << n.name;
  }
}

TEST(GeneralOptionsScreenTest, EmptiedFieldsStoreZeroOrTheEmptyText) {
  Session s;
  s.state.settings.bulletinsBeforeStop = 7;
  // Two Downs reach item 3, whose 7 takes one Backspace. Item 4 needs two for 24, and the path is
  // passed untouched on the way to item 6.
  s.Run({keys::kDown, keys::kDown, keys::kBackspace, keys::kDown, keys::kBackspace, keys::kBackspace, keys::kDown,
         keys::kDown, keys::kBackspace});
  EXPECT_EQ(s.state.settings.bulletinsBeforeStop, 0);
  EXPECT_EQ(s.state.settings.rowsBeforeMore, 0);
  EXPECT_EQ(s.state.settings.ansiCodeChar, "");
  EXPECT_EQ(s.state.settings.outputPath, "C:\\SBBS\\TEXT\\");
}

TEST(GeneralOptionsScreenTest, ComingUpFromItem3ShowsAnswer2InLightCyanUntilRedrawn) {
  Session s;
  s.Run({keys::kDown, keys::kDown, keys::kUp});
  // An active answer is normally 0x0F; arriving from below leaves it in 0x0B, while item 3 drops
  // back to 0x09 with 0x01 shades.
  EXPECT_TRUE(RunHasAttr(s.console(), 4, 61, 63, 0x0B));
  EXPECT_EQ(AttrAt(s.console(), 1, 7), 0x09);
  EXPECT_EQ(AttrAt(s.console(), 2, 7), 0x01);
  EXPECT_EQ(s.state.form.currentItem, 2);

  Session again;
  // The second Up leaves item 2, which puts its answer back to 0x09 and highlights answer 1.
  again.Run({keys::kDown, keys::kDown, keys::kUp, keys::kUp});
  EXPECT_TRUE(RunHasAttr(again.console(), 4, 61, 63, 0x09));
  EXPECT_TRUE(RunHasAttr(again.console(), 3, 61, 63, 0x0F));
}

TEST(GeneralOptionsScreenTest, YAndNInEitherCaseToggleAndOnlyAChangeIsDrawn) {
  // Answer 2 is first put in light cyan by coming up from item 3; it turns white
  // only when the key redraws it.
  struct YesNoCase {
    uint8_t stored;
    char key;
    uint8_t saved;
    const char* shown;
    uint8_t attr;
  };
  // The colour tells whether the key redrew the answer: 0x0F after a change, 0x0B when nothing
  // happened. A stored 2 already counts as Yes, so y leaves it at 2, while n sets it to 0.
  const YesNoCase cases[] = {
      {0, 'y', 1, "Yes", 0x0F}, {0, 'Y', 1, "Yes", 0x0F}, {1, 'n', 0, "No ", 0x0F},     {1, 'N', 0, "No ", 0x0F},
      {1, 'Y', 1, "Yes", 0x0B}, {1, 'y', 1, "Yes", 0x0B}, {0, 'n', 0, "No ", 0x0B},     {0, 'N', 0, "No ", 0x0B},
      {2, 'y', 2, "Yes", 0x0B}, {2, 'n', 0, "No ", 0x0F}, {255, 'x', 255, "Yes", 0x0B}, {0, 'x', 0, "No ", 0x0B},
  };
  for (const YesNoCase& y : cases) {
    Session s;
    s.state.settings.disableStopKey = y.stored;
    s.Run({keys::kDown, keys::kDown, keys::kUp, Char(y.key)});
    const std::string label = std::to_string(y.stored) + " then " + y.key;
    EXPECT_EQ(s.state.settings.disableStopKey, y.saved) << label;
    EXPECT_EQ(RowText(s.console(), 4, 61, 63), y.shown) << label;
    EXPECT_TRUE(RunHasAttr(s.console(), 4, 61, 63, y.attr)) << label;
    EXPECT_EQ(s.state.settings.useHostMorePrompt, 0) << label;
  }
}

TEST(GeneralOptionsScreenTest, ALongMoreMessageWrapsThePromptAndPushesTheValueDown) {
  struct WrapCase {
    size_t messageLength;
    int valueRow;
  };
  // The words around the message take 45 characters. With 34 the prompt is 79 wide and stays on
  // row 9; with 35 it fills all 80 columns, which already moves the value to row 11; with 79 it is
  // 124 long and runs 44 columns into row 10.
  for (const WrapCase w : {WrapCase{34, 10}, WrapCase{35, 11}, WrapCase{79, 11}}) {
    Session s;
    s.state.settings.moreMessage = std::string(w.messageLength, 'm');
    s.Run({keys::kDown, keys::kDown, keys::kDown, Char('0')});
    const std::string prompt = "Enter the number of rows before '" + std::string(w.messageLength, 'm') + "'-message...";
    // The width must not be less than the text's length, or the unsigned subtraction wraps round.
    // The longest pieces here are 80 and 41 characters, for widths of 80 and 77.
    const auto padded = [](std::string text, size_t width) { return text.append(width - text.size(), ' '); };
    EXPECT_EQ(RowText(s.console(), 9), padded(prompt.substr(0, 80), 80)) << w.messageLength;
    // Columns 1 to 3 of row 10 belong to the edited number, so the comparison starts at column 4,
    // which is index 80 + 3 = 83 of the prompt.
    EXPECT_EQ(RowText(s.console(), 10, 4, 80), padded(prompt.size() > 83 ? prompt.substr(83) : "", 77))
        << w.messageLength;
    // The value is drawn on its row but edited on row 10 all the same.
    EXPECT_EQ(RowText(s.console(), w.valueRow, 1, 2), "24") << w.messageLength;
    EXPECT_EQ(AttrAt(s.console(), 1, w.valueRow), 0x0F) << w.messageLength;
    EXPECT_EQ(s.console().At(3, 10), (Cell{'0', 0x0F})) << w.messageLength;
    EXPECT_EQ(s.state.settings.rowsBeforeMore, 240) << w.messageLength;
  }
}

TEST(GeneralOptionsScreenTest, LeavingCutsThePathAndKeepsOneAnsiCharacter) {
  Session s;
  s.state.settings.outputPath = std::string(70, 'p');
  s.state.settings.ansiCodeChar = "ab";
  // With no keys but the Escape, the cuts apply to fields the operator never visited.
  s.Run({});
  EXPECT_EQ(s.state.settings.outputPath, std::string(66, 'p'));
  EXPECT_EQ(s.state.settings.ansiCodeChar, "a");
}

TEST(GeneralOptionsScreenTest, AChangedMoreMessageIsQuotedAtOnce) {
  Session s;
  // This Escape ends the string settings screen, so it must be queued before the direct call
  // below. Two Downs reach the more-message, and the shared State carries the edit to the second
  // screen. The new message has 28 characters, so the prompt is 73 wide and still fits on row 9.
  s.device.Press(keys::kDown).Press(keys::kDown).Type(" now").Press(keys::kEscape);
  StringSettingsScreen(s.state);
  s.Run({});
  EXPECT_EQ(TrimmedRow(s.console(), 9), "Enter the number of rows before 'Press ENTER for more ... now'-message...");
}

}  // namespace
}  // namespace chvox
