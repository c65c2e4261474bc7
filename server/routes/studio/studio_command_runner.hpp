// Running one Studio command for a route: the host from the engine's slot, the
// command on the window's thread, and a Studio sentence turned into the error
// answer. The field checks run first (studio_edit_checks.hpp), so a bad field
// never reaches the Studio.
#pragma once

#include <expected>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "server/http/api_error.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::server {

[[nodiscard]] async::Task<std::expected<json::Value, ApiError>> run_studio_command_json(ServerState state,
                                                                                        studio::StudioCommand command);

// The Studio's value as the answer with `status` (200, or 201 where the route creates something).
[[nodiscard]] async::Task<Response> studio_json_answer(ServerState state, studio::StudioCommand command,
                                                       unsigned status = 200);
// 204 with an empty body, whatever value the Studio gave.
[[nodiscard]] async::Task<Response> studio_no_content_answer(ServerState state, studio::StudioCommand command);

}  // namespace corvalith::server
