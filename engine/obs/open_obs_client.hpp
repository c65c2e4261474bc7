// A connection of one's own to the external OBS, with the saved settings,
// for a request that needs OBS for a moment (never the link task's).
#pragma once

#include <chrono>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "obs/client/obs_client.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::milliseconds kObsRequestOpenLimit{4000};

// The settings' failure as it is; OBS's as its 422 record.
[[nodiscard]] async::Task<EngineResult<obs::ObsClient>> open_obs_client(
    const Engine& engine, std::chrono::milliseconds limit = kObsRequestOpenLimit);

}  // namespace corvalith::engine
