// The documents that spell out the settings agree with the one table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "settings/store/settings_table.h"

namespace chvox {
namespace {

// A document that cannot be opened reads as "", which then fails the caller's search for its
// heading.
std::string ReadDocument(const std::string& relative) {
  std::ifstream in(std::string(CHVOX_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Type column of the layout table.
std::string DocumentedType(const Setting& s) {
  // Any kind without a case of its own counts as a colour, so a new kind needs one here if the
  // document words it differently.
  switch (s.kind) {
    case SettingKind::kText:
      return "text, capacity " + std::to_string(s.capacity);
    case SettingKind::kYesNo:
      return "Yes/No";
    case SettingKind::kCount:
      return "unsigned 16-bit";
    default:
      return "colour";
  }
}

TEST(SettingsTable, MatchesTheLayoutOfTheFileFormatDocument) {
  const std::string document = ReadDocument("docs/settings-file.md");
  const size_t layout = document.find("\n## Layout\n");
  ASSERT_NE(layout, std::string::npos);
  // The cells are offset, size, name, type and meaning. The first two must be digits, which skips
  // the table's header and separator; only the meaning may itself contain a bar.
  const std::regex row(R"(^\| (\d+) \| (\d+) \| `(\w+)` \| ([^|]+) \| (.+) \|$)");
  std::vector<std::string> documented;
  // The search starts one past `layout` so as not to find the same heading again. If no heading
  // follows, the length is larger than what is left and substr stops at the end of the document.
  std::istringstream lines(document.substr(layout, document.find("\n## ", layout + 1) - layout));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row))
      documented.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str() + " | " + m[4].str() + " | " + m[5].str());
  }
  std::vector<std::string> table;
  for (const Setting& s : kSettings) {
    table.push_back(std::to_string(s.offset) + " " + std::to_string(SizeInFile(s)) + " " + std::string(s.name) + " | " +
                    DocumentedType(s) + " | " + std::string(s.meaning));
  }
  // Comparing whole lists also catches an extra row, a missing one or a change of order.
  EXPECT_EQ(documented, table);
}

// The manual page lists every setting, in file order, under SETTINGS.
TEST(SettingsTable, TheManualPageNamesEverySetting) {
  const std::string page = ReadDocument("docs/chvoxctl.1");
  const size_t section = page.find("\n.SH SETTINGS\n");
  ASSERT_NE(section, std::string::npos);
  const std::string text = page.substr(section, page.find("\n.SH ", section + 1) - section);
  std::vector<std::string> named;
  std::istringstream lines(text);
  std::string previous;
  for (std::string line; std::getline(lines, line); previous = line) {
    // Only a .B line directly after .TP names a setting, so bold words elsewhere in the section
    // are not counted.
    if (previous == ".TP" && line.starts_with(".B ")) named.push_back(line.substr(3));
  }
  std::vector<std::string> table;
  for (const Setting& s : kSettings) table.emplace_back(s.name);
  EXPECT_EQ(named, table);
}

}  // namespace
}  // namespace chvox
