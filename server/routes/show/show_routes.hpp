// The show's routes: reading the show, starting and ending it, and the
// countdown's skip, cut to live and cancel. Each answers {"show": the session,
// or null}.
#pragma once

#include <optional>
#include <vector>

#include "base/json/declare.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

struct ShowStartBody {
  bool force = false;
  std::optional<bool> stream;  // none: the show settings decide
  bool operator==(const ShowStartBody&) const = default;
};
CORVALITH_JSON_RECORD(ShowStartBody);

struct ShowEndBody {
  bool now = false;  // stop the stream at once, whatever the settings say
  bool operator==(const ShowEndBody&) const = default;
};
CORVALITH_JSON_RECORD(ShowEndBody);

void add_show_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
