#pragma once
// The 23 settings of CHVOX.CFG in file order: where each lives, what kind of
// value it holds, what it means and its two defaults. The codec, the default
// sets and every chvoxctl command walk this one table.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "settings/store/setting_kinds.h"
#include "settings/store/settings_record.h"

namespace chvox {

// The record member a setting is kept in; its type follows from the kind.
using SettingMember = std::variant<std::string SettingsRecord::*, int16_t SettingsRecord::*, uint16_t SettingsRecord::*,
                                   uint8_t SettingsRecord::*>;

// A default: the text for a text setting, else the number.
struct DefaultValue {
  std::string_view text;
  int32_t number = 0;
};

struct Setting {
  std::string_view name;
  size_t offset;
  SettingKind kind;
  size_t capacity;  // characters a text holds; 0 for the other kinds
  SettingMember member;
  std::string_view meaning;
  DefaultValue firstRun;
  DefaultValue recovery;
};

namespace settings_table_detail {
using R = SettingsRecord;
using K = SettingKind;
constexpr DefaultValue Text(std::string_view text) { return {text, 0}; }
constexpr DefaultValue Number(int32_t number) { return {{}, number}; }
}  // namespace settings_table_detail

// The text colours run continue-message first, the backgrounds continue-message
// sixth: the compiler reads them in this order.
inline constexpr auto kSettings = [] {
  using namespace settings_table_detail;
  return std::array{
      Setting{"outputPath", 0, K::kText, kOutputPathCapacity, &R::outputPath,
              "directory that receives the generated files NEWS.ANS and NEWS.ASC", Text("C:\\SBBS\\TEXT\\"),
              Text("C:\\SBBS\\TEXT\\")},
      Setting{"separator", 67, K::kText, kMessageCapacity, &R::separator,
              "string that separates the bulletins in the bulletin source file NEWS.TXT", Text("/***/"), Text("/***/")},
      Setting{"fgContinue", 147, K::kTextColor, 0, &R::fgContinue, "text colour of the continue-message", Number(7),
              Number(9)},
      Setting{"fgText", 149, K::kTextColor, 0, &R::fgText, "text colour of bulletin text", Number(13), Number(11)},
      Setting{"fgHeading", 151, K::kTextColor, 0, &R::fgHeading, "text colour of bulletin headings", Number(15),
              Number(13)},
      Setting{"fgLine", 153, K::kTextColor, 0, &R::fgLine, "text colour of lines", Number(9), Number(1)},
      Setting{"fgDate", 155, K::kTextColor, 0, &R::fgDate, "text colour of dates in bulletins", Number(7), Number(14)},
      Setting{"fgBox", 157, K::kTextColor, 0, &R::fgBox, "text colour of the boxes around bulletin headings", Number(9),
              Number(1)},
      Setting{"fgMore", 159, K::kTextColor, 0, &R::fgMore, "text colour of the more-message", Number(7), Number(9)},
      Setting{"bgText", 161, K::kBackgroundColor, 0, &R::bgText, "background of bulletin text", Number(0), Number(0)},
      Setting{"bgHeading", 163, K::kBackgroundColor, 0, &R::bgHeading, "background of bulletin headings", Number(0),
              Number(0)},
      Setting{"bgLine", 165, K::kBackgroundColor, 0, &R::bgLine, "background of lines", Number(0), Number(0)},
      Setting{"bgDate", 167, K::kBackgroundColor, 0, &R::bgDate, "background of dates", Number(0), Number(0)},
      Setting{"bgBox", 169, K::kBackgroundColor, 0, &R::bgBox, "background of the boxes", Number(0), Number(0)},
      Setting{"bgContinue", 171, K::kBackgroundColor, 0, &R::bgContinue, "background of the continue-message",
              Number(0), Number(0)},
      Setting{"bgMore", 173, K::kBackgroundColor, 0, &R::bgMore, "background of the more-message", Number(0),
              Number(0)},
      Setting{"continueMessage", 175, K::kText, kMessageCapacity, &R::continueMessage,
              "message that asks the caller to press ENTER to continue", Text("Press ENTER to continue ..."),
              Text("Press ENTER to continue ...")},
      Setting{"moreMessage", 255, K::kText, kMessageCapacity, &R::moreMessage,
              "message that asks the caller to press ENTER for more", Text("Press ENTER for more ..."),
              Text("Press ENTER for more ...")},
      Setting{"rowsBeforeMore", 335, K::kCount, 0, &R::rowsBeforeMore, "rows shown before the more-message", Number(24),
              Number(24)},
      Setting{"useHostMorePrompt", 337, K::kYesNo, 0, &R::useHostMorePrompt,
              "use the board program's own \"Press ENTER for more\"", Number(0), Number(0)},
      Setting{"disableStopKey", 338, K::kYesNo, 0, &R::disableStopKey, "callers cannot stop bulletins with the S key",
              Number(0), Number(0)},
      Setting{"bulletinsBeforeStop", 339, K::kCount, 0, &R::bulletinsBeforeStop,
              "bulletins compiled before stopping; 0 means all in NEWS.TXT", Number(0), Number(0)},
      Setting{"ansiCodeChar", 341, K::kText, kAnsiCodeCharCapacity, &R::ansiCodeChar,
              "character that marks ANSI codes on bulletin lines; length 0 means none", Text("%"), Text("%")},
  };
}();

// Bytes the setting takes in the file: a length byte and the characters, a
// 16-bit number, or one Yes/No byte.
constexpr size_t SizeInFile(const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::kText:
      return 1 + setting.capacity;
    case SettingKind::kYesNo:
      return 1;
    default:
      return 2;
  }
}

// The settings cover the record end to end, in order, without a gap.
static_assert([] {
  size_t next = 0;
  for (const Setting& s : kSettings) {
    if (s.offset != next) return false;
    next += SizeInFile(s);
  }
  return next == kRecordSize;
}());

const Setting* FindSetting(std::string_view name);

// A number setting's value as stored: a colour is signed, a Yes/No byte is
// kept as it is (2 stays 2).
int32_t NumberOf(const SettingsRecord& record, const Setting& setting);
// Stores `number` in its field's width (the caller keeps it in range).
void SetNumber(SettingsRecord& record, const Setting& setting, int32_t number);
const std::string& TextOf(const SettingsRecord& record, const Setting& setting);
// Whether two records hold the same value of the setting, and copying it.
bool SameValue(const SettingsRecord& a, const SettingsRecord& b, const Setting& setting);
void CopyValue(SettingsRecord& to, const SettingsRecord& from, const Setting& setting);
std::string& TextOf(SettingsRecord& record, const Setting& setting);

}  // namespace chvox
