// The saved set-up read in one request each: the application settings, the
// alert rules and the goals (copied out of the engine's settings) and the
// accounts (read from the store).
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> read_settings_route(ServerState state, Request& request);
// In their saved order.
async::Task<Response> list_alert_rules_route(ServerState state, Request& request);
// In their saved order, money in the currency's major unit.
async::Task<Response> list_goals_route(ServerState state, Request& request);

// The connected platform accounts by platform name, each with its channel page.
async::Task<Response> list_accounts_route(ServerState state, Request& request);

}  // namespace corvalith::server
