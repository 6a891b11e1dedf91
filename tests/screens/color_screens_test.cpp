/*
 * Drives the text colour and background screens with scripted keys and checks the settings, the
 * picture and the number of repaints. A test builds a fixture, alters the settings if it needs to,
 * and calls Run, which queues the keys and runs the screen until a key leaves it. Run returns the
 * settings as they were before; the test changes in that copy what the keys should have changed
 * and compares the whole record, so a stray write to another field fails too.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screens/screens.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::RowText;
using test::RunHasAttr;
using test::TrimmedRow;

// A scripted device that counts how often the date is read: the preview reads
// it once per repaint.
class DateCountingDevice final : public Device {
 public:
  // Holds the queued keys and does the work: the overrides below pass each call on, and Today
  // counts it as well.
  ScriptedDevice script;
  int dateReads = 0;

  Waiting KeyPending() override { return script.KeyPending(); }
  KeyRead ReadKey() override { return script.ReadKey(); }
  Outcome Present(const Frame& frame) override { return script.Present(frame); }
  Outcome ToneOn(uint16_t hertz) override { return script.ToneOn(hertz); }
  Outcome ToneOff() override { return script.ToneOff(); }
  Outcome Pause(uint16_t milliseconds) override { return script.Pause(milliseconds); }
  Outcome Bell() override { return script.Bell(); }
  Date Today() override {
    ++dateReads;
    return script.Today();
  }
};

using Screen = void (*)(State&);
using Field = int16_t SettingsRecord::*;

// Which settings field each colour slot edits.
struct SlotFields {
  Field fg, bg;
};
// Indexed by slot number. Entry 0 holds null member pointers that must not be applied to a record,
// which is why the loops run from 1 to 7.
constexpr std::array<SlotFields, 8> kSlotFields{{
    {nullptr, nullptr},
    {&SettingsRecord::fgText, &SettingsRecord::bgText},
    {&SettingsRecord::fgHeading, &SettingsRecord::bgHeading},
    {&SettingsRecord::fgDate, &SettingsRecord::bgDate},
    {&SettingsRecord::fgLine, &SettingsRecord::bgLine},
    {&SettingsRecord::fgBox, &SettingsRecord::bgBox},
    {&SettingsRecord::fgContinue, &SettingsRecord::bgContinue},
    {&SettingsRecord::fgMore, &SettingsRecord::bgMore},
}};

struct ScreenKind {
  const char* name;
  Screen run;
  bool editsBackground;
};
constexpr ScreenKind kText{"text colours", TextColorScreen, false};
constexpr ScreenKind kBack{"backgrounds", BackColorScreen, true};

// Gives a pointer to member and not a reference, so that one result serves both the live settings
// and the expected copy. The slot must be 1 to 7.
Field FieldOf(const ScreenKind& screen, int slot) {
  const SlotFields& fields = kSlotFields[static_cast<size_t>(slot)];
  return screen.editsBackground ? fields.bg : fields.fg;
}

struct ColorScreenFixture {
  // Must stay above state, which is built from it: members are initialised in the order they are
  // declared.
  DateCountingDevice device;
  State state{device};

  // Every colour distinct, so that a field written from the wrong slot shows.
  ColorScreenFixture() {
    ApplyFirstRunDefaults(state.settings);
    for (int slot = 1; slot <= 7; ++slot) {
      // Text colours become 8 to 14 and backgrounds 0 to 6. One Right on a slot thus ends at 15 or
      // 7 at the most and never wraps, so tests can expect a plain increment.
      state.settings.*kSlotFields[static_cast<size_t>(slot)].fg = static_cast<int16_t>(7 + slot);
      state.settings.*kSlotFields[static_cast<size_t>(slot)].bg = static_cast<int16_t>(slot - 1);
    }
  }

  // The copy is taken after the test's own changes to the settings and before the screen runs. The
  // script must end with a key that leaves the screen, as nothing is added here.
  SettingsRecord Run(const ScreenKind& screen, const std::vector<Key>& script) {
    for (const Key& key : script) device.script.Press(key);
    SettingsRecord before = state.settings;
    screen.run(state);
    return before;
  }
};

std::vector<Key> Repeat(Key key, int times) { return std::vector<Key>(static_cast<size_t>(times), key); }

// Takes the left list by value and extends that copy, so shared lists such as a case's keys stay
// as they are when joined.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A list of one key, to be joined to a script with the operator above; keys::kEscape is the key
// itself.
const std::vector<Key> kEscape{keys::kEscape};

TEST(ColorScreensTest, DrawsTitlePromptsAndPreview) {
  struct Case {
    ScreenKind screen;
    std::string title;
    std::string lead;
  };
  const Case cases[] = {
      {kText, " Textcolor config...", "Color for the "},
      {kBack, " Background color config...", "Background-color for the "},
  };
  // In slot order from slot 1, hence the index slot - 1. The last two quote the continue and more
  // messages, which the fixture takes from the first-run defaults.
  const char* const parts[] = {
      "bulletin text",
      "bulletin headings",
      "dates in bulletins",
      "lines",
      "boxes around bulletin headings",
      "'Press ENTER to continue ...'-message",
      "'Press ENTER for more ...'-message",
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.name);
    ColorScreenFixture f;
    f.Run(c.screen, kEscape);
    const Console& console = f.state.console;
    EXPECT_EQ(TrimmedRow(console, 1), c.title);
    EXPECT_TRUE(RunHasAttr(console, 1, 1, static_cast<int>(c.title.size()), 0x0E));
    EXPECT_EQ(TrimmedRow(console, 2), "");
    for (int slot = 1; slot <= 7; ++slot) {
      const std::string prompt = c.lead + parts[slot - 1];
      // The title is on row 1 and row 2 is empty, so slots 1 to 7 stand on rows 3 to 9.
      const int row = slot + 2;
      EXPECT_EQ(TrimmedRow(console, row), prompt) << "slot " << slot;
      EXPECT_EQ(f.state.form[slot].row, row);
      // Slot 1 is highlighted on entry, white on blue; the others are light grey on black.
      EXPECT_TRUE(RunHasAttr(console, row, 1, static_cast<int>(prompt.size()), slot == 1 ? 0x1F : 0x07))
          << "slot " << slot;
    }
    EXPECT_EQ(TrimmedRow(console, 10), "");
    EXPECT_EQ(RowText(console, 12, 5, 31), " Chronivox Color-setup !!! ");
    EXPECT_EQ(f.device.dateReads, 1);
  }
}

TEST(ColorScreensTest, EachSlotWritesBackToItsOwnField) {
  for (const ScreenKind& screen : {kText, kBack}) {
    for (int slot = 1; slot <= 7; ++slot) {
      SCOPED_TRACE(std::string(screen.name) + " slot " + std::to_string(slot));
      ColorScreenFixture f;
      // For slot 3 the script is two Downs, Right and Escape, and the expected record differs from
      // the old one by 1 in that slot's field.
      SettingsRecord expected = f.Run(screen, Repeat(keys::kDown, slot - 1) + std::vector{keys::kRight} + kEscape);
      ++(expected.*FieldOf(screen, slot));
      EXPECT_EQ(f.state.settings, expected);
      EXPECT_EQ(f.state.form.currentItem, slot);
      EXPECT_FALSE(f.state.nav.escapeFlag);
    }
  }
}

TEST(ColorScreensTest, LeftAndRightWrapWithinTheRange) {
  struct Case {
    const char* name;
    ScreenKind screen;
    int slot;
    int16_t stored, expected;
    std::vector<Key> keys;
  };
  // Right gives 0 at or above the top of the range, 15 or 7, and otherwise adds 1. Left gives the
  // top at or below 0 and otherwise subtracts 1. A stored value outside the range therefore moves
  // one step or wraps: 20 goes to 19 or 0, and -3 to 15 or -2. Three Rights from 14 pass through
  // 15 and 0 to 1. The ends of int16 must wrap before the step, which would overflow the field.
  const Case cases[] = {
      {"text: Left on 0 gives 15", kText, 1, 0, 15, {keys::kLeft}},
      {"text: Right on 15 gives 0", kText, 2, 15, 0, {keys::kRight}},
      {"text: Right past 15 keeps counting", kText, 3, 14, 1, Repeat(keys::kRight, 3)},
      {"text: Right on 20 gives 0", kText, 4, 20, 0, {keys::kRight}},
      {"text: Left on 20 only decrements", kText, 5, 20, 19, {keys::kLeft}},
      {"text: Left on -3 gives 15", kText, 6, -3, 15, {keys::kLeft}},
      {"text: Right on -3 only increments", kText, 7, -3, -2, {keys::kRight}},
      {"text: Left on the lowest int16 gives 15", kText, 1, -32768, 15, {keys::kLeft}},
      {"text: Right on the highest int16 gives 0", kText, 2, 32767, 0, {keys::kRight}},
      {"back: Left on 0 gives 7", kBack, 1, 0, 7, {keys::kLeft}},
      {"back: Right on 7 gives 0", kBack, 2, 7, 0, {keys::kRight}},
      {"back: Left past 0 keeps counting", kBack, 3, 1, 6, Repeat(keys::kLeft, 3)},
      {"back: Right on 9 gives 0", kBack, 4, 9, 0, {keys::kRight}},
      {"back: Left on 9 only decrements", kBack, 5, 9, 8, {keys::kLeft}},
      {"back: Left on -1 gives 7", kBack, 6, -1, 7, {keys::kLeft}},
      {"back: Right on -5 only increments", kBack, 7, -5, -4, {keys::kRight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorScreenFixture f;
    const Field field = FieldOf(c.screen, c.slot);
    // Written before Run, so the record that Run returns already holds the stored value and only
    // the expected one has to be put in.
    f.state.settings.*field = c.stored;
    SettingsRecord expected = f.Run(c.screen, Repeat(keys::kDown, c.slot - 1) + c.keys + kEscape);
    expected.*field = c.expected;
    EXPECT_EQ(f.state.settings.*field, c.expected);
    EXPECT_EQ(f.state.settings, expected);
  }
}

TEST(ColorScreensTest, UpAndDownWrapRoundThePromptList) {
  struct Case {
    const char* name;
    std::vector<Key> moves;
    int slot;
  };
  // Seven Downs take slot 1 through 7 and back to 1. The Right added to each script marks the slot
  // reached in the settings.
  const Case cases[] = {
      {"Up from the first prompt", {keys::kUp}, 7},
      {"Down from the last prompt", Repeat(keys::kDown, 7), 1},
      {"Down then Up", {keys::kDown, keys::kDown, keys::kUp}, 2},
      {"Up twice", {keys::kUp, keys::kUp}, 6},
  };
  for (const ScreenKind& screen : {kText, kBack}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(screen.name) + ": " + c.name);
      ColorScreenFixture f;
      SettingsRecord expected = f.Run(screen, c.moves + std::vector{keys::kRight} + kEscape);
      ++(expected.*FieldOf(screen, c.slot));
      EXPECT_EQ(f.state.settings, expected);
      const Console& console = f.state.console;
      for (int slot = 1; slot <= 7; ++slot) {
        // The length without trailing blanks, so the attributes are checked under the prompt's
        // text alone.
        const int length = static_cast<int>(TrimmedRow(console, slot + 2).size());
        EXPECT_TRUE(RunHasAttr(console, slot + 2, 1, length, slot == c.slot ? 0x1F : 0x07)) << "slot " << slot;
      }
    }
  }
}

TEST(ColorScreensTest, AltDRestoresOnlyTheEditedArray) {
  // The text colours that Alt-D sets, by slot; entry 0 is a filler. They differ from the fixture's
  // colours in each slot, so a slot left out would fail. The backgrounds all go to 0.
  const std::array<int16_t, 8> textDefaults{0, 15, 15, 15, 1, 1, 9, 9};
  for (const ScreenKind& screen : {kText, kBack}) {
    SCOPED_TRACE(screen.name);
    ColorScreenFixture f;
    SettingsRecord expected = f.Run(screen, {keys::kAltD, keys::kEscape});
    for (int slot = 1; slot <= 7; ++slot)
      expected.*FieldOf(screen, slot) = screen.editsBackground ? 0 : textDefaults[static_cast<size_t>(slot)];
    EXPECT_EQ(f.state.settings, expected);
    // One paint on entry and one for Alt-D.
    EXPECT_EQ(f.device.dateReads, 2);
  }
}

TEST(ColorScreensTest, RepaintsThePreviewOnlyAfterAColourChangeAndIgnoresKeysWithoutAMeaning) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int paints;
    int slot;            // highlighted when Escape leaves
    bool keepsSettings;  // nothing edited
  };
  // Entering paints once, and each colour key adds a paint. In the second case Right, Left, Alt-D
  // and the last Right make four more, so 5, while the Down between them adds none. In the first
  // case the moves go 2, 1, 7, 1, 2 and the preview is not painted again.
  const Case cases[] = {
      {"Up and Down", {keys::kDown, keys::kUp, keys::kUp, keys::kDown, keys::kDown}, 1, 2, true},
      {"Left, Right and Alt-D", {keys::kRight, keys::kLeft, keys::kAltD, keys::kDown, keys::kRight}, 5, 2, false},
      {"ordinary and unused extended keys",
       {Key{'a', 0}, Key{'6', 0}, keys::kEnter, keys::kTab, keys::kBackspace, Key{'D', 0}, keys::FunctionKey(1),
        keys::kHome, Key{0, 28}},
       1,
       1,
       true},
  };
  for (const ScreenKind& screen : {kText, kBack}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(screen.name) + ": " + c.name);
      ColorScreenFixture f;
      const SettingsRecord before = f.Run(screen, c.keys + kEscape);
      EXPECT_EQ(f.device.dateReads, c.paints);
      // An empty queue shows that the keys without a meaning were read and passed over, and that
      // none of them ended the screen.
      EXPECT_EQ(f.device.script.KeysLeft(), 0u);
      EXPECT_EQ(f.state.form.currentItem, c.slot);
      if (c.keepsSettings) {
        EXPECT_EQ(f.state.settings, before);
      }
    }
  }
}

TEST(ColorScreensTest, AnExtendedKeyWithScanCode27LeavesTheScreen) {
  for (const ScreenKind& screen : {kText, kBack}) {
    SCOPED_TRACE(screen.name);
    ColorScreenFixture f;
    const SettingsRecord before =
        f.Run(screen, {keys::kRight, keys::Extended(key_code::kEscape), keys::kRight, keys::kRight});
    SettingsRecord expected = before;
    ++(expected.*FieldOf(screen, 1));
    EXPECT_EQ(f.state.settings, expected);
    // The two Rights after the leaving key stay unread, and so the colour went up by one, not
    // three.
    EXPECT_EQ(f.device.script.KeysLeft(), 2u);
    EXPECT_EQ(f.state.lastKey, 27);
    EXPECT_FALSE(f.state.nav.escapeFlag);
  }
}

TEST(ColorScreensTest, ThePreviewShowsBothArraysAsEdited) {
  ColorScreenFixture f;
  // Headings: text 9 on background 1; the text colour goes up by one.
  f.Run(kText, {keys::kDown, keys::kRight, keys::kEscape});
  EXPECT_TRUE(RunHasAttr(f.state.console, 12, 5, 31, 0x1A));
  // The table in the state must follow the edit as well as the settings. Entry 2 is the headings'
  // slot: text 10 on background 1, which the picture shows as 0x1A.
  EXPECT_EQ(f.state.colors.fg[2], 10);
  EXPECT_EQ(f.state.colors.bg[2], 1);

  ColorScreenFixture g;
  // Boxes: text 12 on background 4, raised to 5.
  g.Run(kBack, {keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kRight, keys::kEscape});
  // Text 12 is the C and background 5 the 5 of 0x5C. The box's top and bottom edges are checked
  // because both are drawn in its slot's colours.
  EXPECT_TRUE(RunHasAttr(g.state.console, 11, 4, 32, 0x5C));
  EXPECT_TRUE(RunHasAttr(g.state.console, 13, 4, 32, 0x5C));
}

TEST(ColorScreensTest, LongMessagesRunPastTheRowAndOverlap) {
  ColorScreenFixture f;
  f.state.settings.continueMessage = std::string(60, 'c');
  const std::string prompt6 = "Color for the '" + std::string(60, 'c') + "'-message";  // 84 characters
  const std::string prompt7 = "Color for the 'Press ENTER for more ...'-message";
  // At the start prompt 7 covers the overflow of prompt 6.
  f.Run(kText, kEscape);
  // Of the 84 characters, 80 fill row 8 and four run on to row 9, where prompt 7 starts.
  EXPECT_EQ(RowText(f.state.console, 8), prompt6.substr(0, 80));
  EXPECT_EQ(TrimmedRow(f.state.console, 9), prompt7);

  // Highlighting prompt 6 draws it whole, over the start of prompt 7.
  ColorScreenFixture g;
  g.state.settings.continueMessage = std::string(60, 'c');
  g.Run(kText, Repeat(keys::kDown, 5) + kEscape);
  EXPECT_EQ(RowText(g.state.console, 8) + RowText(g.state.console, 9, 1, 4), prompt6);
  // The four characters that run over are the end of "message", so "sage" replaces the "Colo" of
  // prompt 7 and the rest of that prompt stays.
  EXPECT_EQ(TrimmedRow(g.state.console, 9), "sage" + prompt7.substr(4));
  EXPECT_TRUE(RunHasAttr(g.state.console, 9, 1, 4, 0x1F));
  EXPECT_TRUE(RunHasAttr(g.state.console, 9, 5, static_cast<int>(prompt7.size()), 0x07));
}

TEST(ColorScreensTest, LongestMessagesOnTheBackgroundScreenAreNeverCut) {
  ColorScreenFixture f;
  f.state.settings.continueMessage = std::string(79, 'c');
  f.state.settings.moreMessage = std::string(79, 'm');
  const std::string prompt6 = "Background-color for the '" + std::string(79, 'c') + "'-message";
  const std::string prompt7 = "Background-color for the '" + std::string(79, 'm') + "'-message";
  ASSERT_EQ(prompt6.size(), 114u);
  f.Run(kBack, Repeat(keys::kDown, 5) + kEscape);
  const Console& console = f.state.console;
  EXPECT_EQ(RowText(console, 8) + RowText(console, 9, 1, 34), prompt6);
  // Prompt 6 runs 34 characters into row 9, as 114 less 80 is 34. Of prompt 7, which starts on
  // that row, the characters from index 34 on are left: 46 up to column 80, and its own last 34 on
  // row 10.
  EXPECT_EQ(RowText(console, 9, 35, 80), prompt7.substr(34, 46));
  EXPECT_EQ(TrimmedRow(console, 10), prompt7.substr(80));
  EXPECT_TRUE(RunHasAttr(console, 8, 1, 80, 0x1F));
  EXPECT_TRUE(RunHasAttr(console, 9, 1, 34, 0x1F));
  EXPECT_TRUE(RunHasAttr(console, 9, 35, 80, 0x07));
  EXPECT_TRUE(RunHasAttr(console, 10, 1, 34, 0x07));
  // The longest prompts end on row 10, just above the preview, whose heading must still be whole.
  EXPECT_EQ(RowText(console, 12, 5, 31), " Chronivox Color-setup !!! ");
}

}  // namespace
}  // namespace chvox
