#pragma once
// What a step of chvoxctl that can end the run gives back: a value to go on
// with, or the status the run ends with, its message (if any) already
// written. The steps chain with Then, so a command reads as its steps and no
// step's caller checks for the end by hand.
#include <type_traits>
#include <utility>
#include <variant>

#include "ctl/status.h"

namespace chvox::ctl {

template <class T>
class [[nodiscard]] Result {
 public:
  // Implicit both, so that a step returns either as it is.
  Result(T value) : value_(std::move(value)) {}
  Result(Status end) : value_(end) {}

  // `next` called with the value; the end status passed on as it is, without
  // calling it. `next` returns a Status, or a Result of another value.
  template <class Next>
  auto Then(Next&& next) && {
    using Out = std::invoke_result_t<Next, T&&>;
    if (const Status* end = std::get_if<Status>(&value_)) return Out(*end);
    return std::forward<Next>(next)(std::get<T>(std::move(value_)));
  }

 private:
  std::variant<T, Status> value_;
};

}  // namespace chvox::ctl
