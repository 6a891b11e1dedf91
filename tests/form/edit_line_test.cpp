#include "form/edit_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AttrAt;
using test::RowText;

constexpr char kShade = '\xB2';

struct Editor {
  ScriptedDevice device;
  Console console{device};
  NavFlags nav;

  std::string Edit(std::vector<Key> keys, int16_t maxLen, std::string_view initial, uint8_t row = 5) {
    for (const Key& key : keys) device.Press(key);
    return EditLine(console, nav, row, maxLen, initial);
  }
};

Key Char(char c) { return Key{static_cast<uint8_t>(c), 0}; }

TEST(EditLineTest, EachEndingKeySetsItsOwnFlagAndReturnsTheTextSoFar) {
  struct Ending {
    const char* name;
    Key key;
    bool NavFlags::*flag;
  };
  const Ending endings[] = {
      {"Escape", keys::kEscape, &NavFlags::escapeFlag},
      {"Enter", keys::kEnter, &NavFlags::enterFlag},
      {"Up", keys::kUp, &NavFlags::upFlag},
      {"Down", keys::kDown, &NavFlags::downFlag},
  };
  for (const Ending& ending : endings) {
    Editor editor;
    // Escape and Enter of an earlier edit are forgotten on entry.
    editor.nav.escapeFlag = true;
    editor.nav.enterFlag = true;
    const std::string text = editor.Edit({Char('x'), keys::kBackspace, Char('y'), ending.key}, 10, "ab");
    EXPECT_EQ(text, "aby") << ending.name;
    for (bool NavFlags::*flag : {&NavFlags::escapeFlag, &NavFlags::enterFlag, &NavFlags::upFlag, &NavFlags::downFlag})
      EXPECT_EQ(editor.nav.*flag, flag == ending.flag) << ending.name;
    EXPECT_EQ(editor.device.KeysLeft(), 0u) << ending.name;
    EXPECT_EQ(editor.device.BeepCount(), 0) << ending.name;
  }
}

// A change on disk during an edit goes to the screen with the text as typed
// so far, whatever the screen then draws; the edit goes on from where it
// was, the cursor back after the text. Without a screen to take it, it is
// passed over.
TEST(EditLineTest, AChangeOnDiskGoesToTheScreenAndTheEditGoesOn) {
  Editor editor;
  std::vector<std::string> seen;
  editor.device.Type("xy").ChangeOnDisk().Look([&] {
    EXPECT_EQ(editor.console.CursorColumn(), 5);
    EXPECT_EQ(editor.console.CursorRow(), 5);
  });
  editor.device.Type("z").Press(keys::kEnter);
  const std::string text = EditLine(editor.console, editor.nav, 5, 10, "ab", [&](std::string_view editing) {
    seen.emplace_back(editing);
    editor.console.MoveCursor(1, 20);  // a repaint that leaves the cursor elsewhere
  });
  EXPECT_EQ(text, "abxyz");
  EXPECT_EQ(seen, std::vector<std::string>{"abxy"});
  EXPECT_EQ(RowText(editor.console, 5, 3, 5), "xyz");  // typed where the text ends
  EXPECT_TRUE(editor.nav.enterFlag);
  EXPECT_EQ(editor.device.KeysLeft(), 0u);

  Editor alone;
  alone.device.ChangeOnDisk();
  EXPECT_EQ(alone.Edit({Char('x'), keys::kEnter}, 10, "ab"), "abx");
  EXPECT_EQ(alone.device.KeysLeft(), 0u);
}

TEST(EditLineTest, AnUpOrDownLeftSetByTheScreenEndsTheEditAfterOneKey) {
  // The screens clear these after acting on them; the editor does not.
  Editor editor;
  editor.nav.upFlag = true;
  EXPECT_EQ(editor.Edit({Char('z'), Char('q')}, 10, "ab"), "abz");
  EXPECT_TRUE(editor.nav.upFlag);
  EXPECT_EQ(editor.device.KeysLeft(), 1u);
}

TEST(EditLineTest, TypesInWhiteAndBackspaceLeavesShadeInLightBlue) {
  Editor editor;
  const std::string text = editor.Edit({Char('d'), Char('e'), keys::kBackspace, keys::kEnter}, 10, "abc", 7);
  EXPECT_EQ(text, "abcd");
  EXPECT_EQ(RowText(editor.console, 7, 4, 5), (std::string{'d', kShade}));
  EXPECT_EQ(AttrAt(editor.console, 4, 7), 0x0F);
  EXPECT_EQ(AttrAt(editor.console, 5, 7), 0x09);
  // The editor never draws the initial text itself.
  EXPECT_EQ(RowText(editor.console, 7, 1, 3), "   ");
  EXPECT_EQ(editor.console.CursorColumn(), 5);
  EXPECT_EQ(editor.console.CursorRow(), 7);
}

TEST(EditLineTest, BackspaceOnAnEmptyFieldBeepsAndChangesNothing) {
  Editor editor;
  const Cells before = editor.console.CellsView();
  EXPECT_EQ(editor.Edit({keys::kBackspace, keys::kBackspace, keys::kEnter}, 10, ""), "");
  EXPECT_EQ(editor.device.BeepCount(), 2);
  EXPECT_EQ(editor.console.CellsView(), before);
}

TEST(EditLineTest, APrintableKeyInAFullFieldBeepsAndIsDropped) {
  Editor editor;
  EXPECT_EQ(editor.Edit({Char('d'), keys::kBackspace, Char('e'), Char('f'), keys::kEnter}, 3, "abc"), "abe");
  EXPECT_EQ(editor.device.BeepCount(), 2);
  EXPECT_EQ(RowText(editor.console, 5, 3, 4), "e ");
}

TEST(EditLineTest, AValueOverTheLimitTakesNoKeyUntilBackspaceBringsItUnder) {
  Editor editor;
  const std::string text = editor.Edit({Char('1'), keys::kBackspace, Char('1'), keys::kBackspace, Char('1'),
                                        keys::kBackspace, Char('1'), Char('2'), keys::kEnter},
                                       3, "65535");
  EXPECT_EQ(text, "651");
  // Three beeps while over or at the limit, then "1" fits, then "2" is one too many.
  EXPECT_EQ(editor.device.BeepCount(), 4);
  EXPECT_EQ(RowText(editor.console, 5, 3, 6), (std::string{'1', kShade, kShade, ' '}));
}

TEST(EditLineTest, IgnoredKeysMakeNoSoundAndChangeNothing) {
  Editor editor;
  const Cells before = editor.console.CellsView();
  // Extended keys are dropped whatever their scan code, even one that looks like Enter or Escape.
  using keys::Extended;
  const std::vector<Key> ignored = {keys::kTab,
                                    Char('\x01'),
                                    Char('\x03'),
                                    Char('\x07'),
                                    Char('\x0A'),
                                    Char('\x7F'),
                                    Char('\x80'),
                                    Char('\xFF'),
                                    keys::kLeft,
                                    keys::kRight,
                                    keys::kAltD,
                                    Extended(key_code::kEnter),
                                    Extended(key_code::kEscape),
                                    Extended(key_code::kBackspace),
                                    keys::FunctionKey(7),
                                    keys::kEnter};
  EXPECT_EQ(editor.Edit(ignored, 10, "ab"), "ab");
  EXPECT_TRUE(editor.device.Events().empty());
  EXPECT_EQ(editor.console.CellsView(), before);
  EXPECT_TRUE(editor.nav.enterFlag);
  EXPECT_FALSE(editor.nav.escapeFlag);
}

// Pasted text is typed text; what does not fit is dropped with one beep for
// the paste, not one for each character.
TEST(EditLineTest, APasteIsTypedAndWhatDoesNotFitBeepsOncePerPaste) {
  struct Case {
    const char* name;
    int16_t maxLen;
    std::vector<std::string> pastes;
    std::string text;
    int beeps;
  };
  const Case cases[] = {
      {"fits", 10, {"cdef"}, "abcdef", 0},
      {"fills the field exactly", 6, {"cdef"}, "abcdef", 0},
      {"one too many", 5, {"cdef"}, "abcde", 1},
      {"far too long", 5, {std::string(300, 'x')}, "abxxx", 1},
      {"each paste that overflows beeps once", 4, {"cdef", "gh", "ij"}, "abcd", 3},
      {"characters beyond ASCII are ignored, as typed",
       10,
       {"c\x82\xb0"
        "d"},
       "abcd",
       0},
  };
  for (const Case& c : cases) {
    Editor editor;
    for (const std::string& paste : c.pastes) editor.device.Paste(paste);
    EXPECT_EQ(editor.Edit({keys::kEnter}, c.maxLen, "ab"), c.text) << c.name;
    EXPECT_EQ(editor.device.BeepCount(), c.beeps) << c.name;
    EXPECT_EQ(RowText(editor.console, 5, 3, static_cast<int>(c.text.size())), c.text.substr(2)) << c.name;
    EXPECT_EQ(AttrAt(editor.console, 3, 5), 0x0F) << c.name;
  }
}

TEST(EditLineTest, TypedKeysStillBeepEachAfterAPasteThatBeeped) {
  Editor editor;
  editor.device.Paste("cdefgh");
  EXPECT_EQ(editor.Edit({Char('x'), Char('y'), keys::kBackspace, Char('z'), keys::kEnter}, 4, "ab"), "abcz");
  EXPECT_EQ(editor.device.BeepCount(), 3);
}

}  // namespace
}  // namespace chvox
