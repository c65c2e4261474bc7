// The checks a change of the destination list makes while a stream is live,
// before it is saved: a destination turned on must join the running encodes
// as they are, no live encode group may change or restart for it, nobody
// else on air may be moved, the encodes must stay within this computer's
// budget, the last sending destination of a live picture goes only when the
// user confirms, and so does more upload than the last upload check found.
//
//   if (auto refused = check_live_destination_changes(engine, {...})) return *refused;
#pragma once

#include <optional>
#include <vector>

#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/golive_config.hpp"
#include "golive/plan/encode_plan_input.hpp"

namespace corvalith::engine {

struct DestinationChange {
  golive::GoLiveConfig current;
  std::vector<golive::DestinationConfig> proposed;  // the whole new list
  std::vector<golive::DestinationConfig> changed;   // those the change turns on
  bool upload_confirmed = false;
  bool last_confirmed = false;
};

// The first refusal, or none when the change may be saved.
[[nodiscard]] std::optional<EngineError> destination_change_check(const Engine& engine, const DestinationChange& change,
                                                                  const golive::EncodeBudgetInput& budget);

// The same with this computer's encode budget as the Studio last reported it.
[[nodiscard]] std::optional<EngineError> check_live_destination_changes(const Engine& engine,
                                                                        const DestinationChange& change);

// The destinations of `proposed` that are on there and weren't in `current`.
[[nodiscard]] std::vector<golive::DestinationConfig> turned_on_destinations(
    const golive::GoLiveConfig& current, const std::vector<golive::DestinationConfig>& proposed);

}  // namespace corvalith::engine
