// The Studio's sound meters read six times, 300 ms apart, and merged into
// one reading, so a short pause in speech doesn't look like a dead mic.
#pragma once

#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

// The first failed reading's error; readings taken before it are dropped.
[[nodiscard]] async::Task<engine::EngineResult<json::Value>> sample_audio_levels(const engine::Engine& engine,
                                                                                 std::vector<std::string> names);

}  // namespace corvalith::show
