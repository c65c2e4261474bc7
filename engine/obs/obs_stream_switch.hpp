// Starting or stopping an external OBS's stream, answered only once OBS
// reports the asked state, or once it is clear that it won't: OBS is asked
// every quarter second for up to 5 seconds after it took the request. Held
// under the engine's stream-switch lock throughout, so no other start or stop
// of streaming runs between.
#pragma once

#include <chrono>
#include <string_view>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kObsDidntStart = "OBS didn't start streaming.";
inline constexpr std::string_view kObsDidntStop = "OBS didn't stop streaming.";
inline constexpr std::string_view kObsStuckHint = "Look at OBS: it says why (often the server or the stream key).";

struct ObsStreamTimings {
  std::chrono::milliseconds confirm{5000};
  std::chrono::milliseconds poll{250};
};

// The output state OBS reported last (equal to `on`), or the 422 record.
[[nodiscard]] async::Task<EngineResult<bool>> switch_obs_stream(EngineRef engine, bool on,
                                                                ObsStreamTimings timings = {});

}  // namespace corvalith::engine
