// The obs-websocket requests on a media input (its play state and position, a
// seek, the player's actions) and on a source's picture. A picture is only
// handed to the client: the server writes none to a path the client names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] bool is_media_request(std::string_view type);

// Only for the types `is_media_request` names.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> handle_media_request(engine::EngineRef engine,
                                                                                 std::string type,
                                                                                 json::Value data);

// The Studio's action word for a protocol action name (exact); none for any other.
[[nodiscard]] std::optional<std::string_view> media_action_code(std::string_view obs_action);
// The protocol's name for a Studio play-state word; OBS_MEDIA_STATE_NONE for any other.
[[nodiscard]] std::string_view media_state_name(std::string_view state);
// GetSourceScreenshot's width: a plain integer taken within 64 to 640, else 640.
[[nodiscard]] std::uint32_t screenshot_width(const json::Value& data);

}  // namespace corvalith::server
