// The quality menu of every saved go-live destination, with the main and
// vertical encodes and this computer's encode budget. Read-only: it plans
// hypothetical changes on copies and never changes the configuration, the
// running plan or the Studio.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "golive/plan/quality_options.hpp"

namespace corvalith::engine {

// What an external OBS says of its stream.
struct ObsStreamTarget {
  bool answered = false;
  bool to_ingest = false;  // OBS's stream server is the local ingest
  bool active = false;     // OBS's stream output runs
  bool operator==(const ObsStreamTarget&) const = default;
};
// Asks OBS, given the local ingest's address; the OBS link sits above go-live, so its caller hands it in.
using ObsStreamCheck = async::Task<ObsStreamTarget> (*)(EngineRef engine, std::optional<std::string> ingest_address);

[[nodiscard]] async::Task<golive::GoLiveQualityOptionsResponse> quality_options(EngineRef engine,
                                                                                ObsStreamCheck obs_check);

}  // namespace corvalith::engine
