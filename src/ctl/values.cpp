#include "ctl/values.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "ctl/text_codec.h"

namespace chvox::ctl {
namespace {

bool IsColour(SettingKind kind) { return kind == SettingKind::kTextColour || kind == SettingKind::kBackgroundColour; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

std::string RangeText(SettingKind kind) {
  const Range range = RangeOf(kind);
  return std::to_string(range.min) + "-" + std::to_string(range.max);
}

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

struct YesNoWord {
  std::string_view word;
  int32_t number;
};
constexpr std::array kYesNoWords{
    YesNoWord{"yes", 1}, YesNoWord{"y", 1}, YesNoWord{"true", 1},  YesNoWord{"1", 1},
    YesNoWord{"no", 0},  YesNoWord{"n", 0}, YesNoWord{"false", 0}, YesNoWord{"0", 0},
};

std::variant<Value, ValueError> ParseYesNo(std::string_view input) {
  const std::string lower = Lower(input);
  for (const YesNoWord& w : kYesNoWords) {
    if (lower == w.word) return Value{{}, w.number};
  }
  return ValueError{"not yes or no (yes, no, y, n, true, false, 1 or 0)"};
}

// A decimal number, optionally negative, that fits 32 bits.
std::optional<int32_t> Decimal(std::string_view input) {
  int32_t number = 0;
  const char* end = input.data() + input.size();
  const auto [last, error] = std::from_chars(input.data(), end, number);
  if (input.empty() || error != std::errc{} || last != end) return std::nullopt;
  return number;
}

std::variant<Value, ValueError> InRange(SettingKind kind, int32_t number, std::string_view shown) {
  const Range range = RangeOf(kind);
  if (number < range.min || number > range.max) {
    const std::string what = kind == SettingKind::kCount              ? "a count"
                             : kind == SettingKind::kBackgroundColour ? "the background colours"
                                                                      : "the text colours";
    return ValueError{std::string(shown) + " is outside " + what + " " + RangeText(kind)};
  }
  return Value{{}, number};
}

std::variant<Value, ValueError> ParseCount(std::string_view input) {
  // TOML's -0 is 0, and so it is here; any other sign is no count.
  const std::string_view digits = input.starts_with('-') ? input.substr(1) : input;
  const bool decimal =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool negative = digits.size() < input.size() && digits.find_first_not_of('0') != std::string_view::npos;
  if (!decimal || negative) return ValueError{"not a whole number 0-65535"};
  // More digits than 32 bits hold is out of range as well.
  return InRange(SettingKind::kCount, Decimal(digits).value_or(65536), input);
}

std::variant<Value, ValueError> ParseColour(SettingKind kind, std::string_view input) {
  if (const std::optional<int32_t> number = Decimal(input)) return InRange(kind, *number, input);
  const std::string lower = Lower(input);
  const auto named = std::find(kColourNames.begin(), kColourNames.end(), lower);
  if (named == kColourNames.end()) {
    return ValueError{
        "not a colour: a number " + RangeText(kind) + " or a name (" +
        (kind == SettingKind::kBackgroundColour ? "black, blue ... light-grey" : "black, blue ... white") + ")"};
  }
  const auto number = static_cast<int32_t>(named - kColourNames.begin());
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
    case SettingKind::kTextColour:
    case SettingKind::kBackgroundColour:
      return ParseColour(setting.kind, input);
  }
  return ValueError{"unknown kind"};
}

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
      // Any byte but 0 reads as Yes, as the editor and the compiler take it.
      return NumberOf(record, setting) != 0 ? "yes" : "no";
    default:
      return std::to_string(NumberOf(record, setting));
  }
}

std::string ListedValue(const SettingsRecord& record, const Setting& setting) {
  const std::string shown = ShownValue(record, setting);
  if (setting.kind == SettingKind::kText) return '"' + shown + '"';
  const std::string_view name = ColourName(setting, NumberOf(record, setting));
  return name.empty() ? shown : shown + " " + std::string(name);
}

std::string KindText(const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::kText:
      return "text of capacity " + std::to_string(setting.capacity);
    case SettingKind::kYesNo:
      return "yes/no";
    case SettingKind::kCount:
      return "count " + RangeText(setting.kind);
    case SettingKind::kTextColour:
      return "text colour " + RangeText(setting.kind);
    case SettingKind::kBackgroundColour:
      return "background colour " + RangeText(setting.kind);
  }
  return {};
}

std::string_view ColourName(const Setting& setting, int32_t number) {
  if (!IsColour(setting.kind)) return {};
  const Range range = RangeOf(setting.kind);
  if (number < range.min || number > range.max) return {};
  return kColourNames[static_cast<size_t>(number)];
}

}  // namespace chvox::ctl
