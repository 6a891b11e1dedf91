#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace chvox {
namespace {

std::optional<std::string> Asked(std::vector<std::string_view> arguments) {
  return HelpOrVersionText(arguments, "9.8.7");
}

TEST(CommandLine, HelpOrVersionAloneAskForTheirText) {
  EXPECT_EQ(Asked({"--version"}), "chvoxcfg 9.8.7\n");
  const std::optional<std::string> help = Asked({"--help"});
  ASSERT_TRUE(help.has_value());
  EXPECT_TRUE(help->starts_with("Usage: chvoxcfg\n")) << *help;
  EXPECT_EQ(Asked({"-h"}), help);
  // Every line fits the 80 columns the program itself needs.
  for (size_t start = 0, end = 0; start < help->size(); start = end + 1) {
    end = help->find('\n', start);
    EXPECT_LE(end - start, 80U) << help->substr(start, end - start);
  }
}

TEST(CommandLine, EveryOtherCommandLineStartsTheEditor) {
  const std::vector<std::vector<std::string_view>> ignored = {{},
                                                              {"--help", "--version"},
                                                              {"--version", "x"},
                                                              {"x", "--help"},
                                                              {"--HELP"},
                                                              {"-help"},
                                                              {"--vers"},
                                                              {"--version="},
                                                              {"-hh"},
                                                              {"-V"},
                                                              {""},
                                                              {"CHVOX.CFG"}};
  for (const std::vector<std::string_view>& arguments : ignored) {
    EXPECT_EQ(Asked(arguments), std::nullopt) << testing::PrintToString(arguments);
  }
}

}  // namespace
}  // namespace chvox
