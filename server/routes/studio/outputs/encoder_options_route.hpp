// The options an encoder the Studio offers takes, next to the values the page has
// chosen so far: POST /studio/engine/encoders/{id}/options asks the Studio and
// changes nothing.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

inline constexpr std::string_view kEncoderIdRule = "id: an encoder id from the Studio's list.";
inline constexpr std::string_view kEncoderSettingsRule = "settings: up to 64 of the encoder's options.";
inline constexpr std::size_t kMostEncoderSettings = 64;

async::Task<Response> encoder_options_route(ServerState state, Request& request);

void add_encoder_options_route(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
