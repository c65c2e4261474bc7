// The pre-flight checklist as the show routes answer it.
#pragma once

#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/show/checklist_row.hpp"

namespace corvalith::core {

struct PreflightView {
  std::vector<ChecklistRow> checks;  // in the checklist's order
  bool ready = false;
  bool operator==(const PreflightView&) const = default;
};
CORVALITH_JSON_RECORD(PreflightView);

// A check without a fix writes "fix": null.
[[nodiscard]] json::Value preflight_view_to_json(const PreflightView& view);

}  // namespace corvalith::core
