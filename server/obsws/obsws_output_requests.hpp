// The obs-websocket requests on the Studio's replay buffer and virtual camera:
// their status from the Studio's statistics, start, stop and toggle through
// the engine's own switches, the replay's save and the last saved replay.
#pragma once

#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] bool is_output_request(std::string_view type);

// Only for the types `is_output_request` names.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> handle_output_request(engine::EngineRef engine,
                                                                                  std::string type,
                                                                                  json::Value data);

}  // namespace corvalith::server
