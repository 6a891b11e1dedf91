/*
 * Turns the text of a setting's value into a checked Value and a stored record back into words.
 * ParseValue picks a parser by the setting's kind, and each parser returns either a Value or a
 * ValueError whose reason is ready to show. Store then puts the checked value in the record
 * without testing it again, so parsing has to come first. The display functions read the record
 * through the same setting, and no state is kept between calls.
 */
#include "ctl/values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "ctl/nearest_name.h"
#include "ctl/text_codec.h"

namespace chvox::ctl {
namespace {

// Only A to Z change, whatever the locale; bytes of a UTF-8 character pass through as they are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

// The text is converted before it is measured, so the capacity counts stored bytes: "é" takes two
// bytes in UTF-8 but one in code page 437.
std::variant<Value, ValueError> ParseText(const Setting& setting, std::string_view input) {
  auto stored = StoredText(input);
  if (auto* error = std::get_if<TextError>(&stored)) return ValueError{error->reason};
  std::string& bytes = std::get<std::string>(stored);
  if (bytes.size() > setting.capacity) {
    return ValueError{"longer than its capacity " + std::to_string(setting.capacity) + ": " +
                      std::to_string(bytes.size()) + " characters"};
  }
  return Value{std::move(bytes), 0};
}

// "yes, no, y, n, true, false, 1 or 0".
std::string YesNoWordList() {
  std::string list;
  for (const YesNoWord& w : kYesNoWords) {
    // The last word is known by its address, so the loop must take the words by reference; a copy
    // would never match and " or " would be lost.
    if (!list.empty()) list += &w == &kYesNoWords.back() ? " or " : ", ";
    list += w.word;
  }
  return list;
}

std::variant<Value, ValueError> ParseYesNo(std::string_view input) {
  const std::string lower = Lower(input);
  for (const YesNoWord& w : kYesNoWords) {
    if (lower == w.word) return Value{{}, w.yes ? 1 : 0};
  }
  return ValueError{"not yes or no (" + YesNoWordList() + ")"};
}

// A decimal number, optionally negative, that fits 32 bits.
std::optional<int32_t> Decimal(std::string_view input) {
  int32_t number = 0;
  const char* end = input.data() + input.size();
  const auto [last, error] = std::from_chars(input.data(), end, number);
  // from_chars stops at the first character that is no digit, so "12x" parses as 12 with `last`
  // short of the end, and is refused here. A leading '+' is refused too.
  if (input.empty() || error != std::errc{} || last != end) return std::nullopt;
  return number;
}

// `shown` is what the error quotes, which lets a colour name appear with its number.
std::variant<Value, ValueError> InRange(SettingKind kind, int32_t number, std::string_view shown) {
  const Range range = RangeOf(kind);
  if (number < range.min || number > range.max) return ValueError{OutsideText(kind, shown)};
  return Value{{}, number};
}

std::variant<Value, ValueError> ParseCount(std::string_view input) {
  // TOML's -0 is 0, and so it is here; any other sign is no count.
  const std::string_view digits = input.starts_with('-') ? input.substr(1) : input;
  const bool decimal =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  // A minus counts only before a digit other than 0: "-00" goes on as 0, "-5" is refused. In "--5"
  // the second '-' is left in `digits` and fails the test above.
  const bool negative = digits.size() < input.size() && digits.find_first_not_of('0') != std::string_view::npos;
  if (!decimal || negative) return ValueError{"not a whole number " + RangeText(SettingKind::kCount)};
  // More digits than 32 bits hold is out of range as well.
  return InRange(SettingKind::kCount, Decimal(digits).value_or(65536), input);
}

// A number is tried first, then a palette name in any case. Digits too many for 32 bits give no
// number, so they end as "not a colour" rather than as out of range.
std::variant<Value, ValueError> ParseColor(SettingKind kind, std::string_view input) {
  if (const std::optional<int32_t> number = Decimal(input)) return InRange(kind, *number, input);
  const std::string lower = Lower(input);
  // The whole palette is searched, not just the kind's part, so "yellow" for a background is found
  // as 14 and refused as "yellow (14)", outside 0-7, instead of as an unknown name.
  const auto named = std::find(kColorNames.begin(), kColorNames.end(), lower);
  if (named == kColorNames.end()) {
    const auto names = ColorNamesOf(kind);
    return ValueError{"not a colour: a number " + RangeText(kind) + " or a name (" + std::string(names[0]) + ", " +
                      std::string(names[1]) + " ... " + std::string(names.back()) + ")"};
  }
  // A name's place in the palette is its colour number.
  const auto number = static_cast<int32_t>(named - kColorNames.begin());
  return InRange(kind, number, lower + " (" + std::to_string(number) + ")");
}

}  // namespace

std::variant<Value, ValueError> ParseValue(const Setting& setting, std::string_view input) {
  switch (setting.kind) {
    case SettingKind::kText:
      return ParseText(setting, input);
    case SettingKind::kYesNo:
      return ParseYesNo(input);
    case SettingKind::kCount:
      return ParseCount(input);
    case SettingKind::kTextColor:
    case SettingKind::kBackgroundColor:
      return ParseColor(setting.kind, input);
  }
  // Reached only by a kind that none of the cases names; without a default, a compiler can warn
  // when a new kind is left out.
  return ValueError{"unknown kind"};
}

// The kind decides which half of the value is used, so `value` must have been parsed for this same
// setting.
void Store(SettingsRecord& record, const Setting& setting, const Value& value) {
  if (setting.kind == SettingKind::kText) {
    TextOf(record, setting) = value.text;
  } else {
    SetNumber(record, setting, value.number);
  }
}

std::string ShownValue(const SettingsRecord& record, const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::kText:
      return ShownText(TextOf(record, setting));
    case SettingKind::kYesNo:
      return std::string(YesNoWordOf(NumberOf(record, setting)));
    default:
      return std::to_string(NumberOf(record, setting));
  }
}

std::string ListedValue(const SettingsRecord& record, const Setting& setting) {
  const std::string shown = ShownValue(record, setting);
  if (setting.kind == SettingKind::kText) return '"' + shown + '"';
  const std::string_view name = ColorName(setting, NumberOf(record, setting));
  // With no palette name the number stands alone.
  return name.empty() ? shown : shown + " " + std::string(name);
}

std::string KindText(const Setting& setting) {
  const std::string_view label = RulesOf(setting.kind).label;
  switch (setting.kind) {
    case SettingKind::kText:
      return std::string(label) + " " + std::to_string(setting.capacity);
    case SettingKind::kYesNo:
      return std::string(label);
    default:
      return std::string(label) + " " + RangeText(setting.kind);
  }
}

std::string UnknownSetting(std::string_view name) {
  std::vector<std::string_view> names;
  names.reserve(kSettings.size());
  // Views of the table's own names, gathered for the nearest-name search.
  for (const Setting& s : kSettings) names.push_back(s.name);
  return "unknown setting '" + std::string(name) + "'" + DidYouMean(NearestNames(name, names));
}

std::string_view ColorName(const Setting& setting, int32_t number) {
  const auto names = ColorNamesOf(setting.kind);
  // The number may come straight from a record, so both ends are checked before it is used as an
  // index.
  if (number < 0 || static_cast<size_t>(number) >= names.size()) return {};
  return names[static_cast<size_t>(number)];
}

}  // namespace chvox::ctl
