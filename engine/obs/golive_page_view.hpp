// The go-live view that GET /golive answers: the go-live status with what the
// external OBS says now, asked over a connection of its own (the live frame
// doesn't ask OBS).
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_view.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<GoLiveView> golive_view(EngineRef engine);

}  // namespace corvalith::engine
