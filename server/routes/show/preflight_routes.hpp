// The pre-flight checklist's routes: the checklist built afresh on each read,
// and the one-click fixes its rows offer (unmute a mic, show a hidden camera,
// start the replay buffer), each answered with the checklist built again.
#pragma once

#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

struct PreflightFixBody {
  std::string action;  // a row's "action:" href, with or without that prefix
  bool operator==(const PreflightFixBody&) const = default;
};
CORVALITH_JSON_RECORD(PreflightFixBody);

void add_preflight_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
