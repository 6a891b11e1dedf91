/*
 * Paints the colour preview on a scripted device and reads back its characters, attributes, cursor
 * and pen. Each test starts from a new fixture and sets the colours, messages or date it needs
 * before it calls ShowPreview, which takes them from the state and its device. The expected
 * picture is laid out for rows 11 to 18, with the date at the end of the heading row.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "screens/show_preview.h"
#include "support/screen_text.h"
#include "support/scripted_device.h"

namespace chvox {
namespace {

using test::AttrAt;
using test::RowText;
using test::RunHasAttr;
using test::TrimmedRow;

const std::string kLines(34, '\xC4');
const std::string kBoxTop = "   \xDA" + std::string(27, '\xC4') + "\xBF";
const std::string kBoxBottom = "   \xC0" + std::string(27, '\xC4') + "\xD9";
const std::string kHeadingRow = "\xC4\xC4\xC4\xB4 Chronivox Color-setup !!! \xC3" + kLines;
const std::string kBulletinText = "   Bulletin text: Hope you enjoy this utility from KLV";

// The cells each colour slot paints, for a date on or after the 10th.
struct SlotRun {
  // Columns count from 1, and both first and last belong to the run.
  int row, first, last;
  ColorSlot slot;
};
// The date's run is ten cells, 67 to 76. A day below 10 makes it eleven and moves the closing
// lines to 78 and 79, so the fixture's date must keep a day of two digits.
constexpr SlotRun kRuns[] = {
    {11, 4, 32, ColorSlot::kBox},     {12, 1, 3, ColorSlot::kLine},      {12, 4, 4, ColorSlot::kBox},
    {12, 5, 31, ColorSlot::kHeading}, {12, 32, 32, ColorSlot::kBox},     {12, 33, 66, ColorSlot::kLine},
    {12, 67, 76, ColorSlot::kDate},   {12, 77, 78, ColorSlot::kLine},    {13, 4, 32, ColorSlot::kBox},
    {15, 1, 54, ColorSlot::kText},    {17, 1, 27, ColorSlot::kContinue}, {18, 1, 24, ColorSlot::kMore},
};

struct PreviewFixture {
  ScriptedDevice device{Date{2026, 3, 15, 0}};
  State state{device};
  PreviewFixture() {
    state.settings.continueMessage = "Press ENTER to continue ...";
    state.settings.moreMessage = "Press ENTER for more ...";
  }
};

struct ColourCase {
  const char* name;
  std::array<int16_t, 8> fg, bg;  // indexed by slot
  std::array<uint8_t, 8> attr;    // expected attribute of each slot's cells
};

// The text colour gives the low four bits, its bit 4 the blink in bit 7, and the background's low
// three bits go to bits 4 to 6. So 30, which is 0x1E, becomes 0x8E, and text 13 on background 12
// becomes 0x4D, as 12 keeps only its 4.
const ColourCase kColourCases[] = {
    {"first-run defaults",
     {0, 13, 15, 7, 9, 9, 7, 7},
     {0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0x0D, 0x0F, 0x07, 0x09, 0x09, 0x07, 0x07}},
    // Low byte 30 blinks yellow, 256 is black without blink, -1 blinking white.
    {"text colours past 15",
     {0, 13, 30, 256, 9, 9, -1, 16},
     {0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0x0D, 0x8E, 0x00, 0x09, 0x09, 0x8F, 0x80}},
    // Backgrounds keep their low three bits only.
    {"backgrounds past 7",
     {0, 13, 15, 7, 9, 9, 7, 7},
     {0, 12, 1, 256, 15, 9, -1, 7},
     {0, 0x4D, 0x1F, 0x07, 0x79, 0x19, 0x77, 0x77}},
};

TEST(ColorPreviewTest, PaintsTheSampleBulletinInEachSlotsColours) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(c.name);
    PreviewFixture f;
    f.state.colors = ColorTable{c.fg, c.bg};
    f.state.console.SetTextColor(4);  // the leading blanks of row 11 keep it
    ShowPreview(f.state);
    const Console& console = f.state.console;

    EXPECT_EQ(TrimmedRow(console, 11), kBoxTop);
    EXPECT_EQ(TrimmedRow(console, 12), kHeadingRow + "15/03/2026\xC4\xC4");
    EXPECT_EQ(TrimmedRow(console, 13), kBoxBottom);
    EXPECT_EQ(TrimmedRow(console, 14), "");
    EXPECT_EQ(TrimmedRow(console, 15), kBulletinText);
    EXPECT_EQ(TrimmedRow(console, 16), "");
    EXPECT_EQ(TrimmedRow(console, 17), "Press ENTER to continue ...");
    EXPECT_EQ(TrimmedRow(console, 18), "Press ENTER for more ...");

    for (const SlotRun& run : kRuns) {
      const uint8_t attr = c.attr[static_cast<size_t>(run.slot)];
      EXPECT_TRUE(RunHasAttr(console, run.row, run.first, run.last, attr))
          << "row " << run.row << " columns " << run.first << "-" << run.last << " want " << int{attr};
    }
    EXPECT_TRUE(RunHasAttr(console, 11, 1, 3, 0x04));
    // The blanks before the box's lower edge are white on black whatever the table holds: in the
    // last two cases no slot has 0x0F.
    EXPECT_TRUE(RunHasAttr(console, 13, 1, 3, 0x0F));
    // Untouched cells keep the blank of a fresh screen.
    EXPECT_TRUE(RunHasAttr(console, 11, 33, 80, 0x07));
    EXPECT_TRUE(RunHasAttr(console, 12, 79, 80, 0x07));
    EXPECT_TRUE(RunHasAttr(console, 14, 1, 80, 0x07));
    // The pen must end as light grey on black, not in the colour of the last message, and the
    // cursor at the start of the row below the preview.
    EXPECT_EQ(console.Attribute(), 0x07);
    EXPECT_EQ(console.CursorRow(), 19);
    EXPECT_EQ(console.CursorColumn(), 1);
  }
}

TEST(ColorPreviewTest, WritesTheDateDayFirst) {
  struct DateCase {
    Date date;
    std::string text;  // columns 67 onwards, the date and the closing lines
  };
  // A day below 10 has a blank before its zero, which makes the text 13 characters instead of 12.
  // A month below 10 has the zero but no blank.
  const DateCase cases[] = {
      {{2026, 3, 5, 4}, " 05/03/2026\xC4\xC4"},
      {{2026, 3, 15, 0}, "15/03/2026\xC4\xC4"},
      {{1999, 11, 9, 2}, " 09/11/1999\xC4\xC4"},
      {{2031, 12, 31, 3}, "31/12/2031\xC4\xC4"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    PreviewFixture f;
    f.device.SetToday(c.date);
    // The empty second array leaves the backgrounds at 0, so an attribute equals its text colour:
    // 7 for the date, 9 for the lines.
    f.state.colors = ColorTable{{0, 13, 15, 7, 9, 9, 7, 7}, {}};
    ShowPreview(f.state);
    // The text starts in column 67, so 13 characters end in 79 and 12 in 78. The last two are the
    // closing lines, hence the split at last - 2.
    const int last = 66 + static_cast<int>(c.text.size());
    EXPECT_EQ(RowText(f.state.console, 12, 67, last), c.text);
    EXPECT_TRUE(RunHasAttr(f.state.console, 12, 67, last - 2, 0x07));
    EXPECT_TRUE(RunHasAttr(f.state.console, 12, last - 1, last, 0x09));
    EXPECT_EQ(AttrAt(f.state.console, last + 1, 12), 0x07);
    EXPECT_EQ(f.state.console.At(last + 1, 12).ch, ' ');
  }
}

TEST(ColorPreviewTest, ReadsTheDateOnEveryRepaint) {
  // The same state is painted twice with a new date in between, so a date kept from the first call
  // would show.
  PreviewFixture f;
  ShowPreview(f.state);
  f.device.SetToday(Date{2027, 1, 2, 6});
  ShowPreview(f.state);
  EXPECT_EQ(RowText(f.state.console, 12, 67, 79), " 02/01/2027\xC4\xC4");
}

TEST(ColorPreviewTest, MessagesOf79CharactersFillTheirRowsWithoutWrapping) {
  PreviewFixture f;
  // With 79 characters column 80 stays blank and the cursor stays on the row, so the row break
  // after each message moves down just once: 17, 18, then the cursor on 19.
  const std::string continueMessage(79, 'c');
  const std::string moreMessage(79, 'm');
  f.state.settings.continueMessage = continueMessage;
  f.state.settings.moreMessage = moreMessage;
  f.state.colors = ColorTable{{0, 13, 15, 7, 9, 9, 10, 12}, {}};
  ShowPreview(f.state);
  const Console& console = f.state.console;
  EXPECT_EQ(RowText(console, 17), continueMessage + " ");
  EXPECT_EQ(RowText(console, 18), moreMessage + " ");
  EXPECT_TRUE(RunHasAttr(console, 17, 1, 79, 0x0A));
  EXPECT_TRUE(RunHasAttr(console, 18, 1, 79, 0x0C));
  EXPECT_EQ(TrimmedRow(console, 19), "");
  EXPECT_EQ(console.CursorRow(), 19);
}

}  // namespace
}  // namespace chvox
