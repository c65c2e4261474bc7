// The Studio's encode groups while it streams for go-live: the groups that run
// follow the current plan (those no longer needed close, those planned open,
// and the destinations of one that can't start are told why), groups left by
// quality switches close, and every group closes when the outputs come down.
// None of them fails: what goes wrong is logged or told at the destinations.
// Every caller holds `golive_lock`.
#pragma once

#include "base/async/task.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::engine {

class Engine;

// True when the group of the lighter stream didn't start or was kept out by
// the encode budget, so its destinations go back to the full one: plan again.
[[nodiscard]] async::Task<bool> apply_plan_live(const Engine& engine, const golive::EncodePlan& plan);

// Retired switch groups, a fresh report of the Studio's outputs, a new plan, applied.
async::Task<void> replan_live(const Engine& engine);

// Groups still fed to a running destination stay.
async::Task<void> stop_retired_switch_groups(const Engine& engine);

// Forgets every group and the session's refusals first, then asks the Studio
// to close each one; every group's hub ends its stream either way.
async::Task<void> stop_all_encode_groups(const Engine& engine);

}  // namespace corvalith::engine
