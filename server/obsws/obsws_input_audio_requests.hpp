// The obs-websocket requests on one input's sound: mute, volume (decibels or
// multiplier), balance, sync offset, monitoring and tracks. Each reads the
// Studio's audio state of the source and changes one thing of it at a time.
#pragma once

#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] bool is_input_audio_request(std::string_view type);

[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> handle_input_audio_request(engine::EngineRef engine,
                                                                                       std::string type,
                                                                                       json::Value data);

// 0 at -100 dB and below, else 10^(dB/20); and back, never below -100.
[[nodiscard]] double volume_multiplier(double db);
[[nodiscard]] double volume_db_from_multiplier(double mul);

}  // namespace corvalith::server
