// The names offered for one that matches none, over the real tables' names.
#include "ctl/nearest_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings/store/settings_table.h"

namespace chvox::ctl {
namespace {

const std::vector<std::string_view> kCommandNames{"list",  "get",   "set",  "dump", "load",
                                                  "check", "reset", "diff", "help"};

std::vector<std::string_view> SettingNames() {
  std::vector<std::string_view> names;
  for (const Setting& s : kSettings) names.push_back(s.name);
  return names;
}

struct NearestCase {
  const char* typed;
  bool settings;  // else the commands
  std::vector<std::string_view> offered;
};

TEST(NearestNames, OffersWhatATypingSlipOrTheCaseMissed) {
  const NearestCase cases[] = {
      // Letter case alone, however long the name.
      {"fgtext", true, {"fgText"}},
      {"FGTEXT", true, {"fgText"}},
      {"bulletinsbeforestop", true, {"bulletinsBeforeStop"}},
      {"LIST", false, {"list"}},
      // One slip in a short name: left out, added, changed, two swapped.
      {"lst", false, {"list"}},
      {"chekc", false, {"check"}},
      {"gte", false, {"get"}},
      {"dumpp", false, {"dump"}},
      {"fgTxt", true, {"fgText"}},
      {"seperator", true, {"separator"}},
      // A long name takes more slips, case aside.
      {"contnuemesage", true, {"continueMessage"}},
      {"rowsBforeMor", true, {"rowsBeforeMore"}},
      // The nearest only, every name as near in the table's order.
      {"xgText", true, {"fgText", "bgText"}},
      {"sat", false, {"set"}},
      // The one name it begins.
      {"more", true, {"moreMessage"}},
      {"useHost", true, {"useHostMorePrompt"}},
      // Nothing near: too many slips, too short a start, nothing typed.
      {"frob", false, {}},
      {"fg", true, {}},
      {"fgColour", true, {}},
      {"", false, {}},
  };
  const std::vector<std::string_view> settings = SettingNames();
  for (const NearestCase& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NearestNames(c.typed, c.settings ? settings : kCommandNames), c.offered);
  }
}

TEST(NearestNames, OffersNoStartThatSeveralNamesShareAndAtMostThree) {
  const std::vector<std::string_view> names{"alpha1", "alpha2", "beta1x", "beta2x", "beta3x", "beta4x"};
  EXPECT_EQ(NearestNames("alp", names), std::vector<std::string_view>{});
  EXPECT_EQ(NearestNames("betaXx", names), (std::vector<std::string_view>{"beta1x", "beta2x", "beta3x"}));
}

TEST(DidYouMean, NamesEachOfferInQuotes) {
  EXPECT_EQ(DidYouMean({}), "");
  EXPECT_EQ(DidYouMean({"fgText"}), "; did you mean 'fgText'?");
  EXPECT_EQ(DidYouMean({"fgText", "bgText"}), "; did you mean 'fgText' or 'bgText'?");
  EXPECT_EQ(DidYouMean({"a", "b", "c"}), "; did you mean 'a', 'b' or 'c'?");
}

}  // namespace
}  // namespace chvox::ctl
