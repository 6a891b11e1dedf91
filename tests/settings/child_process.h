#pragma once
// Runs part of a test in a forked child, for what the test process itself must
// not do: give up root, or mount a file system in a namespace of its own. The
// child sends back strings; the parent makes the assertions.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/program_exit.h"

namespace chvox::test {

// Thrown in the child when the machine does not allow what the test needs.
struct SkipInChild : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ChildResult {
  std::optional<std::string> skipReason;
  std::string failure;  // set when the child died or threw something else
  std::vector<std::string> fields;
};

ChildResult RunInChild(const std::function<std::vector<std::string>()>& body);

// A program end as three fields (status, standard output, standard error), or
// "none" three times when the operation returned.
void AppendExit(std::vector<std::string>& fields, const std::optional<ProgramExit>& exit);

// Gives up root for the unprivileged user "nobody"; SkipInChild where impossible.
void BecomeNobody();

}  // namespace chvox::test
