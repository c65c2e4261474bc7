// Whether an external OBS streams to this computer's local ingest: asked over
// its own short connection to OBS, never the link task's.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

struct ObsStreamTarget {
  bool answered = false;
  bool to_ingest = false;  // OBS's stream server is the local ingest
  bool active = false;     // OBS's stream output runs
  bool operator==(const ObsStreamTarget&) const = default;
};

// All false when OBS doesn't answer.
[[nodiscard]] async::Task<ObsStreamTarget> read_obs_stream_target(EngineRef engine,
                                                                  std::optional<std::string> ingest_address);

}  // namespace corvalith::engine
