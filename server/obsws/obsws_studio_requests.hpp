// The obs-websocket requests that act on the built-in Studio, through its host:
// the statistics, the scenes, the stream's and the recording's status and
// controls, and the scene items. A request whose Studio part isn't built answers the host's
// own failure for it; while the program has no Studio host every one answers
// NotReady with the host's message.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> run_studio_request(engine::EngineRef engine,
                                                                               std::string type, json::Value data);

// The status members of the stream ("stream") or the recording ("record")
// from the Studio's statistics document.
[[nodiscard]] json::Value output_status_data(const json::Value& stats, std::string_view kind);

}  // namespace corvalith::server
