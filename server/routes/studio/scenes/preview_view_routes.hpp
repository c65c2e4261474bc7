// PUT /studio/engine/preview: where the preview, program and vertical views go
// over the main window's page (an absent box closes its view), and PUT
// /studio/engine/preview/cursor: the pointer shown over them. Bad boxes and
// names are refused before the Studio is asked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"
#include "studio/lifecycle/studio_views.hpp"

namespace corvalith::server {

// The first limit the box breaks, as the message for the user.
[[nodiscard]] std::optional<std::string_view> check_preview_rect(const studio::PreviewRect& rect);
inline constexpr std::string_view kCursorNameRule = "cursor: a CSS cursor name, like move or nwse-resize.";
// 1 to 32 characters, each "a" to "z" or "-".
[[nodiscard]] bool cursor_name_allowed(std::string_view name);

async::Task<Response> preview_place_route(ServerState state, Request& request);
async::Task<Response> preview_cursor_route(ServerState state, Request& request);

}  // namespace corvalith::server
