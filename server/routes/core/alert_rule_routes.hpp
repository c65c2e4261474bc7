// The alert-rule routes: create, replace and delete a rule, and split one
// platform off a rule into a rule of its own, each the engine's one operation
// ("engine/alerts/alert_rule_changes.hpp"). A local API key may change
// everything about a rule except its custom code.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> create_alert_rule_route(ServerState state, Request& request);
async::Task<Response> replace_alert_rule_route(ServerState state, Request& request);
async::Task<Response> delete_alert_rule_route(ServerState state, Request& request);
async::Task<Response> clone_alert_rule_route(ServerState state, Request& request);

}  // namespace corvalith::server
