/*
 * Pins the per-kind tables and wording for settings: value range, error text, colour names, yes/no
 * words and document form. The first test walks a table of expected rows, one per numeric kind;
 * the others check single rules directly. No state is shared, so the tests can run in any order.
 */
#include "settings/store/setting_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace chvox {
namespace {

struct KindCase {
  SettingKind kind;
  Range range;
  const char* rangeText;
  const char* outside;  // of the value 99
  // One name per value from 0 to the maximum, so 0-15 needs 16; 0 for kinds without colours.
  size_t colorNames;
};

TEST(SettingKinds, EachKindHasItsRangeItsWordsAndItsColours) {
  for (const KindCase& c : {
           KindCase{SettingKind::kYesNo, {0, 1}, "0-1", "99 is outside  0-1", 0},
           KindCase{SettingKind::kCount, {0, 65535}, "0-65535", "99 is outside a count 0-65535", 0},
           KindCase{SettingKind::kTextColor, {0, 15}, "0-15", "99 is outside the text colours 0-15", 16},
           KindCase{SettingKind::kBackgroundColor, {0, 7}, "0-7", "99 is outside the background colours 0-7", 8},
       }) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(RangeOf(c.kind).min, c.range.min);
    EXPECT_EQ(RangeOf(c.kind).max, c.range.max);
    EXPECT_EQ(RangeText(c.kind), c.rangeText);
    // OutsideText only words the message: 99 lies within 0-65535, yet the count row still gets it.
    EXPECT_EQ(OutsideText(c.kind, "99"), c.outside);
    EXPECT_EQ(ColorNamesOf(c.kind).size(), c.colorNames);
  }
  EXPECT_TRUE(ColorNamesOf(SettingKind::kText).empty());
  // With 8 names, the last is value 7, so this catches a reordered list that the size check would
  // pass.
  EXPECT_EQ(ColorNamesOf(SettingKind::kBackgroundColor).back(), "light-grey");
  EXPECT_EQ(ColorNamesOf(SettingKind::kTextColor).back(), "white");
}

TEST(SettingKinds, AnyYesNoByteButZeroReadsAsYes) {
  // 2, 127 and 255 lie outside the kind's range 0-1 but must still read as yes.
  for (const int32_t number : {1, 2, 127, 255}) {
    EXPECT_TRUE(IsYes(number)) << number;
    EXPECT_EQ(YesNoWordOf(number), "yes") << number;
  }
  EXPECT_FALSE(IsYes(0));
  EXPECT_EQ(YesNoWordOf(0), "no");
}

TEST(SettingKinds, EveryYesNoWordHasItsAnswer) {
  size_t yes = 0;
  for (const YesNoWord& w : kYesNoWords) yes += w.yes ? 1 : 0;
  EXPECT_EQ(yes, kYesNoWords.size() / 2);
  EXPECT_TRUE(kYesNoWords[0].yes);
  EXPECT_FALSE(kYesNoWords[1].yes);
}

TEST(SettingKinds, EachKindHasItsDocumentForm) {
  EXPECT_EQ(RulesOf(SettingKind::kText).form, ValueForm::kString);
  EXPECT_EQ(RulesOf(SettingKind::kYesNo).form, ValueForm::kBoolean);
  EXPECT_EQ(RulesOf(SettingKind::kCount).form, ValueForm::kNumber);
  // Colours are numbers in the document even though they have names.
  EXPECT_EQ(RulesOf(SettingKind::kTextColor).form, ValueForm::kNumber);
  EXPECT_EQ(RulesOf(SettingKind::kBackgroundColor).form, ValueForm::kNumber);
}

}  // namespace
}  // namespace chvox
