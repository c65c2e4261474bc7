// The engine's own watch of an external OBS's health: while the link says OBS
// is connected it reads OBS's statistics every few seconds over a connection
// of its own, kept from one reading to the next, and records each reading as
// the on-demand check does. While OBS isn't connected no reading is kept.
#pragma once

#include <chrono>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::milliseconds kObsHealthPause{5000};

// Never returns; ended with the engine's tasks.
[[nodiscard]] async::Task<void> run_obs_health_task(EngineRef engine,
                                                    std::chrono::milliseconds pause = kObsHealthPause);
// Starts the watch once per engine; later calls start nothing.
void start_show_tools(EngineRef engine, std::chrono::milliseconds pause = kObsHealthPause);

}  // namespace corvalith::engine
