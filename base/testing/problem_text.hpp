// Tests only: the text of a check's optional problem, so a table of cases can
// keep its wanted texts as plain strings (nothing when the check passed).
#pragma once

#include <optional>
#include <string>

namespace corvalith::base::testing {

template <class Problem>
std::optional<std::string> problem_text(const std::optional<Problem>& problem) {
  if (!problem) return std::nullopt;
  return std::string(to_text(*problem));
}

}  // namespace corvalith::base::testing
