// A change of the settings file on disk while a screen runs: what the person
// has not changed takes the file's value and shows at once; what the person
// changed, and the field being edited, stay as the person has them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "console/keys.h"
#include "screens/screens.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AttrAt;
using test::RowText;
using test::TrimmedRow;

using Screen = void (*)(State&);
using Edit = std::function<void(SettingsRecord&)>;

SettingsRecord With(SettingsRecord record, const Edit& edit) {
  edit(record);
  return record;
}

// A screen over the first-run settings, as the program runs it: the load's
// record is the one last read, and the file reads as `onDisk` holds it.
struct DiskSession {
  ScriptedDevice device;
  State state{device};
  std::optional<SettingsRecord> onDisk;

  explicit DiskSession(const Edit& start = [](SettingsRecord&) {}) {
    ApplyFirstRunDefaults(state.settings);
    start(state.settings);
    state.lastRead = state.settings;
    onDisk = state.settings;
    state.reread = [this] { return onDisk; };
  }

  // Another program's change of the file, and the watch's news of it.
  DiskSession& Change(const Edit& edit) {
    device.ChangeOnDisk([this, edit] { onDisk = With(*onDisk, edit); });
    return *this;
  }
  DiskSession& Keys(const std::vector<Key>& keys) {
    for (const Key& key : keys) device.Press(key);
    return *this;
  }
  // Runs the screen to the closing Escape, every step of the script taken.
  void Run(Screen screen) {
    device.Press(keys::kEscape);
    screen(state);
    EXPECT_EQ(device.KeysLeft(), 0u);
    EXPECT_EQ(device.ExhaustedReads(), 0);
  }
};

// The cells, the cursor and the pen, as a look between two keys sees them.
struct Picture {
  Cells cells;
  uint8_t column, row, attribute;
  bool operator==(const Picture&) const = default;
};
Picture PictureOf(const Console& console) {
  return {console.CellsView(), console.CursorColumn(), console.CursorRow(), console.Attribute()};
}

// What a screen shows after `keys` when it starts from `settings`: a
// repaint after a change is to look as if the screen had been entered then.
Picture Entered(Screen screen, const SettingsRecord& settings, const std::vector<Key>& keys) {
  DiskSession fresh([&](SettingsRecord& r) { r = settings; });
  std::optional<Picture> seen;
  fresh.Keys(keys).device.Look([&] { seen = PictureOf(fresh.state.console); });
  fresh.Run(screen);
  return *seen;
}

uint8_t TextColorAt(const Console& console, int column, int row) { return AttrAt(console, column, row) & 0x0F; }

// The preview's rows: bulletin text on row 15, the heading on row 12.
constexpr int kTextRow = 15;
constexpr int kHeadingRow = 12;

TEST(ChangeOnDisk, TheTextColourScreensPreviewShowsAColourSetOnDisk) {
  DiskSession s;
  std::optional<Picture> before, after;
  s.device.Look([&] { before = PictureOf(s.state.console); });
  s.Change([](SettingsRecord& r) { r.fgText = 12; }).device.Look([&] { after = PictureOf(s.state.console); });
  s.Run(TextColorScreen);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->cells[CellIndex(4, kTextRow)].attr & 0x0F, 12);
  // Only the preview is painted again, as a colour key would paint it; the
  // cursor and the pen stay as the screen had them.
  EXPECT_EQ(after->cells,
            Entered(TextColorScreen, With(*s.onDisk, [](SettingsRecord& r) { r.fgText = 11; }), {keys::kRight}).cells);
  EXPECT_EQ(std::tie(after->column, after->row, after->attribute),
            std::tie(before->column, before->row, before->attribute));
  EXPECT_EQ(s.state.settings.fgText, 12);
  EXPECT_EQ(s.state.lastRead, *s.onDisk);
}

TEST(ChangeOnDisk, AColourThePersonChangedStaysAsThePersonSetIt) {
  DiskSession s;
  std::optional<Picture> seen;
  // Text colour 13 raised to 14, then the highlight on the headings.
  s.Keys({keys::kRight, keys::kDown})
      .Change([](SettingsRecord& r) {
        r.fgText = 12;
        r.fgHeading = 9;
        r.bgDate = 3;  // not this screen's, and shown in the preview all the same
      })
      .device.Look([&] { seen = PictureOf(s.state.console); });
  s.Keys({keys::kRight}).Run(TextColorScreen);  // and the headings raised from the file's 9
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->cells[CellIndex(4, kTextRow)].attr & 0x0F, 14);
  EXPECT_EQ(seen->cells[CellIndex(5, kHeadingRow)].attr & 0x0F, 9);
  EXPECT_EQ(seen->cells[CellIndex(67, kHeadingRow)].attr, 0x37);  // the date: grey on cyan
  EXPECT_EQ(seen->cells[CellIndex(1, 4)].attr, 0x1F);             // the headings still highlighted
  EXPECT_EQ(TextColorAt(s.state.console, 5, kHeadingRow), 10);
  EXPECT_EQ(s.state.settings.fgText, 14);
  EXPECT_EQ(s.state.settings.fgHeading, 10);
  EXPECT_EQ(s.state.settings.bgDate, 3);
}

// A message the prompts quote: the screen is drawn again as if entered then,
// a shorter prompt leaving nothing of the longer one behind, the highlight
// where it was.
TEST(ChangeOnDisk, AMessageChangedOnDiskRedrawsTheColourScreensPrompts) {
  struct Case {
    const char* name;
    Screen screen;
    int16_t SettingsRecord::*dates;
  };
  for (const Case& c : {Case{"text", TextColorScreen, &SettingsRecord::fgDate},
                        Case{"background", BackColorScreen, &SettingsRecord::bgDate}}) {
    SCOPED_TRACE(c.name);
    DiskSession s;
    std::optional<Picture> seen;
    s.Keys({keys::kDown, keys::kDown, keys::kRight})
        .Change([](SettingsRecord& r) {
          r.moreMessage = "More?";
          r.continueMessage = "Press a key to go on";
        })
        .device.Look([&] { seen = PictureOf(s.state.console); });
    s.Run(c.screen);
    ASSERT_TRUE(seen);
    const SettingsRecord shown = With(*s.onDisk, [&](SettingsRecord& r) { ++(r.*c.dates); });
    EXPECT_EQ(seen->cells, Entered(c.screen, shown, {keys::kDown, keys::kDown}).cells);
    EXPECT_EQ(TrimmedRow(s.state.console, 9).substr(0, 20),
              c.screen == TextColorScreen ? "Color for the 'More?" : "Background-color for");
    EXPECT_EQ(s.state.settings, shown);
  }
}

TEST(ChangeOnDisk, AFileThatCannotBeReadChangesNothingOnScreen) {
  for (const Screen screen : {TextColorScreen, GeneralOptionsScreen, StringSettingsScreen}) {
    DiskSession s;
    std::optional<Picture> before, after;
    s.Keys({keys::kDown}).device.Look([&] { before = PictureOf(s.state.console); });
    s.device.ChangeOnDisk([&] { s.onDisk.reset(); });
    s.device.Look([&] { after = PictureOf(s.state.console); });
    const SettingsRecord lastRead = s.state.lastRead;
    s.Run(screen);
    EXPECT_EQ(before, after);
    EXPECT_EQ(s.state.lastRead, lastRead);
  }
}

// The string screen edits a field at all times: the field being edited keeps
// what is typed there, the others take the file's values.
TEST(ChangeOnDisk, AFieldBeingEditedIsNeverChangedUnderTheCursor) {
  DiskSession s;
  std::string editedRow, otherRow;
  uint8_t column = 0;
  s.Keys({Key{'X'}})
      .Change([](SettingsRecord& r) {
        r.separator = "=====";
        r.continueMessage = "Next please";
      })
      .device.Look([&] {
        editedRow = RowText(s.state.console, 4, 1, 7);
        otherRow = RowText(s.state.console, 7, 1, 12);
        column = s.state.console.CursorColumn();
      });
  s.Keys({Key{'Y'}}).Run(StringSettingsScreen);
  EXPECT_EQ(editedRow, "/***/X\xB2");
  EXPECT_EQ(column, 7);  // the cursor after "/***/X"
  EXPECT_EQ(otherRow, "Next please\xB2");
  EXPECT_EQ(AttrAt(s.state.console, 1, 7), 0x09);
  EXPECT_EQ(RowText(s.state.console, 4, 1, 7), "/***/XY");
  EXPECT_EQ(s.state.settings.separator, "/***/XY");
  EXPECT_EQ(s.state.settings.continueMessage, "Next please");
}

// A field left as it was takes the file's value as its edit ends: it shows
// then, drawn as the field the highlight left.
TEST(ChangeOnDisk, AnUneditedFieldTakesTheFilesValueAsItsEditEnds) {
  DiskSession s;
  std::string during, after;
  s.Change([](SettingsRecord& r) { r.separator = "====="; }).device.Look([&] {
    during = RowText(s.state.console, 4, 1, 6);
  });
  s.Keys({keys::kDown}).device.Look([&] { after = RowText(s.state.console, 4, 1, 6); });
  s.Run(StringSettingsScreen);
  EXPECT_EQ(during, "/***/\xB2");
  EXPECT_EQ(after, "=====\xB2");
  EXPECT_EQ(AttrAt(s.state.console, 1, 4), 0x09);
  EXPECT_EQ(s.state.settings.separator, "=====");
}

TEST(ChangeOnDisk, TheGeneralOptionsTakeAnswersAndFieldsFromDisk) {
  DiskSession s;
  std::optional<Picture> seen;
  // Answer 1 made Yes by the person; the file makes both Yes and sets a count.
  s.Keys({Key{'y'}})
      .Change([](SettingsRecord& r) {
        r.useHostMorePrompt = 2;
        r.disableStopKey = 1;
        r.bulletinsBeforeStop = 7;
      })
      .device.Look([&] { seen = PictureOf(s.state.console); });
  s.Run(GeneralOptionsScreen);
  ASSERT_TRUE(seen);
  const Console& c = s.state.console;
  EXPECT_EQ(RowText(c, 4, 61, 63), "Yes");
  EXPECT_EQ(AttrAt(c, 61, 4), 0x09);  // not the highlighted item
  EXPECT_EQ(RowText(c, 7, 1, 5), "7\xB2\xB2\xB2\xB2");
  EXPECT_EQ(seen->column, 64);                       // the cursor as the answer left it
  EXPECT_EQ(s.state.settings.useHostMorePrompt, 1);  // the person's Yes
  EXPECT_EQ(s.state.settings.disableStopKey, 1);
  EXPECT_EQ(s.state.settings.bulletinsBeforeStop, 7);
}

// The rows field's prompt quotes the more-message: a new one redraws the
// screen as if entered, the field being edited with its text as typed.
TEST(ChangeOnDisk, ANewMoreMessageRedrawsTheGeneralOptionsAroundTheEditedField) {
  DiskSession s;
  std::optional<Picture> seen;
  const std::vector<Key> keys{keys::kDown, keys::kDown, Key{'5'}};  // "0" made "05"
  s.Keys(keys)
      .Change([](SettingsRecord& r) {
        r.moreMessage = "More";
        r.rowsBeforeMore = 40;
      })
      .device.Look([&] { seen = PictureOf(s.state.console); });
  s.Run(GeneralOptionsScreen);
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, Entered(GeneralOptionsScreen, *s.onDisk, keys));
  EXPECT_EQ(TrimmedRow(s.state.console, 9), "Enter the number of rows before 'More'-message...");
  EXPECT_EQ(s.state.settings.bulletinsBeforeStop, 5);
  EXPECT_EQ(s.state.settings.rowsBeforeMore, 40);
}

}  // namespace
}  // namespace chvox
