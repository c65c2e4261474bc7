// What the Studio routes share: one Studio command run through the engine's
// client and its answer shaped (the Studio's JSON value, or 204), the path's
// item ids, and the answers built from them.
//
//   auto item = item_id_param(request, "id");
//   if (!item) co_return std::move(item.error());
//   co_return co_await answer_studio_no_content(state, studio::command::Ungroup{*scene, *item});
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "server/http/api_error.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::server {

// The Studio's value exactly as it answered, or the error record.
[[nodiscard]] async::Task<std::expected<json::Value, ApiError>> run_studio_command_json(const ServerState& state,
                                                                                       studio::StudioCommand command);
// The value dropped: success carries nothing.
[[nodiscard]] async::Task<std::expected<void, ApiError>> run_studio_command_no_content(const ServerState& state,
                                                                                      studio::StudioCommand command);

// The same, as the route's answer: the value with `status` (200, or 201 for a
// route that creates), or 204 with an empty body; the error record otherwise.
[[nodiscard]] async::Task<Response> answer_studio_json(const ServerState& state, studio::StudioCommand command,
                                                       unsigned status = 200);
[[nodiscard]] async::Task<Response> answer_studio_no_content(const ServerState& state,
                                                             studio::StudioCommand command);

[[nodiscard]] Response studio_value_reply(unsigned status, const json::Value& value);
[[nodiscard]] Response studio_error_reply(ApiError error);
[[nodiscard]] Response studio_engine_error_reply(engine::EngineError error);

// A path segment as the router decoded it.
[[nodiscard]] std::string path_text(const Request& request, std::string_view name);
// An item id segment: a signed 64-bit decimal with an optional sign; anything
// else is the router's plain-text 400, never the error record.
[[nodiscard]] std::expected<std::int64_t, Response> item_id_param(const Request& request, std::string_view name);
// An unsigned 32-bit decimal segment, refused the same way.
[[nodiscard]] std::expected<std::uint32_t, Response> u32_param(const Request& request, std::string_view name);

// A route of the Studio's own family put in the handler table.
using StudioRoute = async::Task<Response> (*)(ServerState, Request&);
void bind_studio_route(const ServerState& state, std::vector<RouteHandler>& handlers, std::string_view method,
                       std::string_view path, StudioRoute route);

}  // namespace corvalith::server
