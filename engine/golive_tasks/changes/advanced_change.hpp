// Saving the advanced go-live settings: checked against the destinations, a
// switch of service limits refused only when it would change an encode group
// that is live, new protection rules handed to the running protection, and
// the Studio's stream cap following where nothing live stands in its way.
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

// None when `candidate` (the saved configuration with its new advanced
// settings) leaves every live encode group as it is.
[[nodiscard]] std::optional<EngineError> service_limits_change_refusal(const Engine& engine,
                                                                       const golive::GoLiveConfig& candidate);

// The whole advanced settings replaced; the saved configuration.
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> set_golive_advanced(EngineRef engine,
                                                                                golive::Advanced advanced);

}  // namespace corvalith::engine
