// What the page asks of the desktop it can't do by itself: the file dialog
// (POST pick-file answers the chosen path or paths), a web page in a small
// window of its own (POST web-window), and the screen-capture permission
// (GET screen-access and POST screen-access/fix, always granted here).
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

struct WebWindowRequest {
  std::string name;  // trimmed
  std::string url;   // normalised
};

// The window's title and address checked: a name of 1 to 100 characters once
// trimmed, an absolute http or https address with a host of at most 4096 bytes
// as sent; the address comes back normalised (lower-case scheme and host, no
// default port, "/" for an empty path, no dot segments). The error is the
// sentence for the user.
[[nodiscard]] std::expected<WebWindowRequest, std::string> check_web_window_request(std::string_view name,
                                                                                     std::string_view url);

void add_desktop_tool_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
