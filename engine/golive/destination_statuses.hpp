// The run-time states of the destinations the main stream sends to, each a copy
// taken under its own read lock, so the list outlives every lock: the Studio's
// statistics weigh the stream's health by them, and the reconnect reason reads
// the states of the destinations it considers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/golive/golive_state.hpp"
#include "golive/destination_status.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

using RunningDestinations = std::map<std::string, RunningDestination>;
using KeptStatuses = std::map<std::string, golive::DestinationStatus>;

// In configuration order: each destination switched on, on the main picture and
// not the standby backup of one switched on, with its running state, else the
// last state of its ended task; one that has neither is left out. The caller
// holds the locks of both tables.
[[nodiscard]] std::vector<golive::DestinationStatus> main_destination_statuses(const golive::GoLiveConfig& config,
                                                                                RunningDestinations& running,
                                                                                const KeptStatuses& kept);

// The running states of the given ids, in their order; ids not running are left out.
[[nodiscard]] std::vector<golive::DestinationStatus> destination_statuses_for(const std::vector<std::string>& ids,
                                                                               RunningDestinations& running);

// main_destination_statuses over the engine's tables: the running destinations'
// lock, then the kept statuses' lock, held while the states are copied.
[[nodiscard]] std::vector<golive::DestinationStatus> destination_states(GoLiveState& state);

}  // namespace corvalith::engine
