// Filters added only when the Studio can run every one of them: a filter of a kind
// the Studio doesn't offer refuses the whole addition before anything changes.
#pragma once

#include <vector>

#include "base/json/value.hpp"
#include "studio/document/lookups.hpp"

namespace corvalith::studio {

// A scene item target adds to the source the item shows.
[[nodiscard]] StageResult<void> check_filter_kinds_then_add(Stage& stage, const SourceTarget& target,
                                                            std::vector<json::Value> filters);

}  // namespace corvalith::studio
