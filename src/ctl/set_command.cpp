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

using Pair = std::pair<const Setting*, std::string_view>;

// Every name first: a usage error is reported before any value is judged.
Result<std::vector<Pair>> NamedPairs(Context& c) {
  std::vector<Pair> pairs;
  for (const std::string& operand : c.call.operands) {
    const size_t equals = operand.find('=');
    if (equals == std::string::npos) return Usage(c.env, "set: '" + Printable(operand) + "' is not NAME=VALUE");
    const std::string name = operand.substr(0, equals);
    const Setting* s = FindSetting(name);
    if (s == nullptr)
      return Usage(c.env, "unknown setting '" + Printable(name) + "' (chvoxctl list --names lists them)");
    if (std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == s; })) {
      return Usage(c.env, "set: " + name + " is given twice");
    }
    pairs.emplace_back(s, std::string_view(operand).substr(equals + 1));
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
  return NamedPairs(c)
      .Then([&c](const std::vector<Pair>& pairs) { return CheckedValues(c, pairs); })
      .Then([&c](const std::vector<Assignment>& assignments) { return StoreAll(c, assignments); });
}

}  // namespace chvox::ctl
