// Reads of the Studio host that the engine's client answers as they come: the
// source kinds on offer and the vertical canvas's follow state. Either fails
// with 422 "studio_unavailable" without a desktop Studio, else with the host's
// sentence as the program's error.
#pragma once

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

// {"inputs", "filters", "transitions", "encoders", "outputs"}.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_source_kinds(const Engine& engine);
// `follow` null only reads the state.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_vertical_follow(const Engine& engine,
                                                                            json::Value follow);

}  // namespace corvalith::engine
