#pragma once
// Each kind of setting in one row: the values it holds, how a stored number
// reads, and the words and forms chvoxctl and its documents give it. The
// settings table names a kind for each setting; every rule about a kind is
// read from here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace chvox {

enum class SettingKind : uint8_t { kText, kYesNo, kCount, kTextColor, kBackgroundColor };

// The values a number setting accepts: colours by their palette, counts all
// 16 bits, Yes/No 0 and 1.
struct Range {
  int32_t min;
  int32_t max;
};

// How a value of the kind stands in JSON and TOML.
enum class ValueForm : uint8_t { kString, kBoolean, kNumber };

struct KindRules {
  SettingKind kind;
  Range range;                // {0, 0} for a text, whose bound is its setting's capacity
  std::string_view label;     // chvoxctl's name of the kind, before its range or capacity
  std::string_view values;    // the values, as a value outside them is told
  std::string_view expected;  // what a document must give for it
  ValueForm form;
  bool color;  // a colour of the palette, by number or by name
};

inline constexpr std::array kKindRules{
    KindRules{SettingKind::kText, {0, 0}, "text of capacity", "", "a text in quotes", ValueForm::kString, false},
    KindRules{SettingKind::kYesNo, {0, 1}, "yes/no", "", "true or false", ValueForm::kBoolean, false},
    KindRules{SettingKind::kCount, {0, 65535}, "count", "a count", "a whole number", ValueForm::kNumber, false},
    KindRules{SettingKind::kTextColor,
              {0, 15},
              "text colour",
              "the text colours",
              "a colour number or name",
              ValueForm::kNumber,
              true},
    KindRules{SettingKind::kBackgroundColor,
              {0, 7},
              "background colour",
              "the background colours",
              "a colour number or name",
              ValueForm::kNumber,
              true},
};

constexpr const KindRules& RulesOf(SettingKind kind) { return kKindRules[static_cast<size_t>(kind)]; }
static_assert([] {
  for (size_t i = 0; i < kKindRules.size(); ++i) {
    if (static_cast<size_t>(kKindRules[i].kind) != i) return false;
  }
  return true;
}());

constexpr Range RangeOf(SettingKind kind) { return RulesOf(kind).range; }

// A Yes/No byte reads as Yes whenever it is not 0, as the editor and the
// compiler take it (2 reads as Yes, and is kept as 2).
constexpr bool IsYes(int32_t number) { return number != 0; }

// The words `set` takes for a Yes/No (in any case); the first two are the
// ones chvoxctl shows and completes.
struct YesNoWord {
  std::string_view word;
  bool yes;
};
inline constexpr std::array kYesNoWords{
    YesNoWord{"yes", true},  YesNoWord{"no", false},    YesNoWord{"y", true}, YesNoWord{"n", false},
    YesNoWord{"true", true}, YesNoWord{"false", false}, YesNoWord{"1", true}, YesNoWord{"0", false},
};
constexpr std::string_view YesNoWordOf(int32_t number) { return kYesNoWords[IsYes(number) ? 0 : 1].word; }

// The 16-colour text palette by number; backgrounds use the first eight.
inline constexpr std::array<std::string_view, 16> kColorNames{
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light-grey",
    "dark-grey", "light-blue", "light-green", "light-cyan", "light-red", "light-magenta", "yellow", "white",
};

// The names a colour kind accepts: its range's part of the palette.
constexpr std::span<const std::string_view> ColorNamesOf(SettingKind kind) {
  if (!RulesOf(kind).color) return {};
  return std::span(kColorNames).first(static_cast<size_t>(RangeOf(kind).max) + 1);
}

// "0-15".
std::string RangeText(SettingKind kind);
// "20 is outside the text colours 0-15", with the value as `shown`.
std::string OutsideText(SettingKind kind, std::string_view shown);

}  // namespace chvox
