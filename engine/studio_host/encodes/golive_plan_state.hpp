// The encode plan for the go-live state as it is now: the input gathered from
// the state, one lock at a time and each let go before the next, with whether
// each destination can start and this computer's encode budget as the Studio
// last reported it.
#pragma once

#include <map>
#include <string>

#include "engine/golive/encode_plan_input.hpp"
#include "golive/golive_config.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::engine {

class Engine;

// Not held back, signed in to its platform, or a server address (and for RTMP
// a stored key) that can be used.
[[nodiscard]] bool destination_can_start(const Engine& engine, const golive::DestinationConfig& d,
                                         const std::map<std::string, std::string>& blocked);

// With no cached Studio report the budget is unknown.
[[nodiscard]] golive::EncodeBudgetInput encode_budget_input(const Engine& engine);

// `profile`: the Studio's video, the default one when not given.
[[nodiscard]] golive::PlanInput plan_input_for_config(const Engine& engine, const golive::GoLiveConfig& config,
                                                      golive::EncodeBudgetInput budget,
                                                      const golive::VideoProfile& profile = {});
[[nodiscard]] golive::EncodePlan plan_for_current_state(const Engine& engine);

}  // namespace corvalith::engine
