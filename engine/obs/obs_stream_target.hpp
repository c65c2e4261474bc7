// Whether an external OBS streams to this computer's local ingest: asked over
// its own short connection to OBS, never the link task's.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/golive_tasks/changes/quality_options.hpp"

namespace corvalith::engine {

// All false when OBS doesn't answer.
[[nodiscard]] async::Task<ObsStreamTarget> read_obs_stream_target(EngineRef engine,
                                                                  std::optional<std::string> ingest_address);

}  // namespace corvalith::engine
