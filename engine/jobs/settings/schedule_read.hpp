// The stream schedule as its readers want it: by start, earliest first. A
// failed load is the caller's error, never an empty schedule.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "core/show/stream_schedule.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

[[nodiscard]] async::Task<EngineResult<std::vector<core::ScheduledStream>>> read_schedule(const Engine& engine);

}  // namespace corvalith::engine
