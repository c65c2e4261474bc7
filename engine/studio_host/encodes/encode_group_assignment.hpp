// The encode groups a plan runs, as the Studio is handed them, and what the
// destinations of a group that didn't start are told.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "golive/golive_config.hpp"
#include "golive/plan/encode_group.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::engine {

class GoLiveState;

inline constexpr std::string_view kVerticalCanvasOff =
    "Vertical canvas is turned off in Studio, so this destination could not start.";

// The record the Studio opens for one planned group; its members stay behind.
[[nodiscard]] golive::EncodeGroup encode_group_from_plan(const golive::PlannedGroup& group);

// In plan order; a group carries at most the lowest cap of the platforms it feeds.
[[nodiscard]] std::vector<golive::EncodeGroup> assign_encode_groups(const golive::EncodePlan& plan);

// The sentence for a group the Studio declined (no error) or failed to start.
[[nodiscard]] std::string group_refusal(const golive::EncodeGroup& group, const std::optional<std::string>& error);

// Every destination the plan feeds from `group` carries `sentence` and is held
// back until the groups stop; of the lighter stream's, only those that asked
// for it themselves.
void block_group_destinations(GoLiveState& state, const golive::GoLiveConfig& config, const golive::EncodePlan& plan,
                              const golive::EncodeGroup& group, const std::string& sentence);

}  // namespace corvalith::engine
