// The one way the obs-websocket requests start, stop and toggle the Studio's
// outputs, each named by its word in the statistics document: "stream",
// "record", "replay" or "virtualcam". The stream follows the show: with a
// show set up a start starts the show (or moves it on) and a stop during a
// show ends it, the same decisions the Studio's show keys make.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

// 500 when the output already runs and `start`, 501 when it doesn't and not.
[[nodiscard]] async::Task<engine::ObswsResult<void>> obsws_set_output(engine::EngineRef engine, std::string kind,
                                                                      bool start);
// {"outputActive": the new state}.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> obsws_toggle_output(engine::EngineRef engine,
                                                                                std::string kind);
// On while the Studio streams, an encode group runs or a show holds the stream.
[[nodiscard]] async::Task<engine::ObswsResult<bool>> obsws_stream_is_on(engine::EngineRef engine);

}  // namespace corvalith::server
