// The "status" frame that tells the page every connector's state:
// {"connectors": {name: status, ...}}, sent whenever one of them changes.
#pragma once

#include <map>
#include <string>

#include "engine/bus/frames.hpp"
#include "engine/settings_state.hpp"

namespace corvalith::engine {

[[nodiscard]] FrameText connector_status_frame(const std::map<std::string, AccountStatus>& statuses);

}  // namespace corvalith::engine
