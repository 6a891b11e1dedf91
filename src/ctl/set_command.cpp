// set: settings changed from NAME=VALUE operands, every name and value
// checked before the file is touched.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ctl/command_runs.h"
#include "ctl/messages.h"
#include "ctl/update.h"
#include "ctl/values.h"

namespace chvox::ctl {
namespace {

using Written = std::pair<std::string_view, std::string_view>;
using Pair = std::pair<const Setting*, std::string_view>;

// The names and values as written: NAME=VALUE each, or as git config takes
// one, NAME VALUE, where exactly one name and one value are given (the name
// then holds no "=", the value may).
Result<std::vector<Written>> WrittenPairs(Context& c) {
  const std::vector<std::string>& operands = c.call.operands;
  if (operands.size() == 2 && operands[0].find('=') == std::string::npos)
    return std::vector<Written>{{operands[0], operands[1]}};
  std::vector<Written> written;
  for (const std::string_view operand : operands) {
    const size_t equals = operand.find('=');
    if (equals == std::string_view::npos) {
      return Usage(c.env, "set: '" + std::string(operand) + "' is not NAME=VALUE");
    }
    written.emplace_back(operand.substr(0, equals), operand.substr(equals + 1));
  }
  return written;
}

// Every name first: a usage error is reported before any value is judged.
Result<std::vector<Pair>> NamedPairs(Context& c, const std::vector<Written>& written) {
  std::vector<Pair> pairs;
  for (const auto& [name, value] : written) {
    const Setting* s = FindSetting(name);
    if (s == nullptr) return Usage(c.env, UnknownSetting(name) + " (chvoxctl list --names lists them)");
    if (std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == s; })) {
      return Usage(c.env, "set: " + std::string(name) + " is given twice");
    }
    pairs.emplace_back(s, value);
  }
  return pairs;
}

// Every value, each invalid one reported, and none stored unless all are valid.
Result<std::vector<Assignment>> CheckedValues(Context& c, const std::vector<Pair>& pairs) {
  std::vector<Assignment> assignments;
  bool invalid = false;
  for (const auto& [s, input] : pairs) {
    auto parsed = ParseValue(*s, input);
    if (const auto* error = std::get_if<ValueError>(&parsed)) {
      Fail(c.env, Status::kInvalidValue,
           std::string(s->name) + ": invalid value '" + Printable(input) + "': " + error->reason);
      invalid = true;
    } else {
      assignments.push_back({s, std::get<Value>(std::move(parsed))});
    }
  }
  if (invalid) return Status::kInvalidValue;
  return assignments;
}

}  // namespace

Status RunSet(Context& c) {
  return WrittenPairs(c)
      .Then([&c](const std::vector<Written>& written) { return NamedPairs(c, written); })
      .Then([&c](const std::vector<Pair>& pairs) { return CheckedValues(c, pairs); })
      .Then([&c](const std::vector<Assignment>& assignments) { return StoreAll(c, assignments); });
}

}  // namespace chvox::ctl
