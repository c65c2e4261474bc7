// Helpers for the show's step rows: their words, and a row put in place of
// the earlier row of its id.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/show/show_session.hpp"

namespace corvalith::show {

// The parts in order, `by` between each two.
[[nodiscard]] inline std::string join_texts(const std::vector<std::string>& parts, std::string_view by) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += by;
    out += p;
  }
  return out;
}

// Over the first row with the same id, else at the end.
inline void put_step(std::vector<core::ShowStep>& steps, core::ShowStep step) {
  auto it = std::find_if(steps.begin(), steps.end(), [&](const core::ShowStep& s) { return s.id == step.id; });
  if (it == steps.end()) {
    steps.push_back(std::move(step));
  } else {
    *it = std::move(step);
  }
}

}  // namespace corvalith::show
