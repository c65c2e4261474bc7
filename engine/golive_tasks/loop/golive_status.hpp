// The "golive" frame on the live socket: the local ingest, both pictures'
// figures and every configured destination with how it is doing now.
#pragma once

#include "base/json/value_fwd.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_view.hpp"
#include "golive/destination_view.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::engine {

// What the destination at `index` of the plan's input gets: its planned
// quality, or, when the plan leaves it out, what it would get on its own.
[[nodiscard]] golive::ResolvedQuality resolved_quality_for_view(const golive::EncodePlan& plan,
                                                               const golive::PlanInput& input, std::size_t index);

// Without the external OBS, which only `golive_view` asks.
[[nodiscard]] GoLiveView golive_status_view(Engine& engine);
[[nodiscard]] json::Value golive_status_json(Engine& engine);
void publish_golive_status(Engine& engine);

}  // namespace corvalith::engine
