/*
 * Answers the status, change and password requests for the obs-websocket server. A change goes
 * through the stored settings first, then restart() makes the server take them up, and only then
 * is the reply written. A failed update returns before the restart, so the running server is left
 * alone.
 */
#include "server/routes/remote_control_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/remote_control/obsws_settings_ops.hpp"
#include "engine/obsws/remote_control_status.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/obsws/obsws_server.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// Joins two sources: the saved settings say what was asked for, the hub says what is running now,
// with its error and session count. The two can differ, for example enabled but not running. The
// engine reference must stay valid until the task ends, which holds because the callers await it.
async::Task<json::Value> status_view(const engine::EngineRef& engine) {
  auto loading = engine::load_obsws_server_settings(*engine);
  auto settings = co_await std::move(loading);
  const auto running = engine->obsws().status();
  // Filled by position, so the order here must match the fields of RemoteControlStatus. The secret
  // itself stays out; the view only tells whether one is set.
  engine::RemoteControlStatus view{settings.doc.enabled,
                                   settings.doc.port,
                                   settings.doc.lan,
                                   !settings.credentials.secret.empty(),
                                   engine->obsws().identified_sessions(),
                                   running.running,
                                   running.error};
  co_return engine::remote_control_status_to_json(view);
}

// The order matters: the supervisor call comes first, and the wait is for the listener that
// follows from it. Without the wait, a client could connect too early.
async::Task<void> restart(const engine::EngineRef& engine) {
  auto passing = obsws_supervisor(engine);
  co_await std::move(passing);
  auto waiting = wait_for_obsws_listener(engine);
  co_await std::move(waiting);
}

}  // namespace

async::Task<Response> remote_control_status_route(ServerState state, Request& request) {
  (void)request;
  auto viewing = status_view(state.engine);
  auto view = co_await std::move(viewing);
  co_return json_reply(200, json::value_to_text(view));
}

async::Task<Response> remote_control_change_route(ServerState state, Request& request) {
  auto read = read_json_body<engine::ObswsPatch>(request);
  auto patch = co_await std::move(read);
  if (!patch) co_return api_error_response(std::move(patch.error()));
  auto updating = engine::update_obsws_settings(*state.engine, std::move(*patch));
  auto password = co_await std::move(updating);
  if (!password) co_return engine_error_reply(std::move(password.error()));
  auto restarting = restart(state.engine);
  co_await std::move(restarting);
  // Read after the restart, so the reply shows the new listener's state and not the old one's.
  auto viewing = status_view(state.engine);
  auto view = co_await std::move(viewing);
  // The update succeeds with or without a password in hand. The key is added only when there is
  // one, so a client must not expect it after each change.
  if (*password) view["password"] = std::move(**password);
  co_return json_reply(200, json::value_to_text(view));
}

async::Task<Response> remote_control_password_route(ServerState state, Request& request) {
  (void)request;
  auto rotating = engine::rotate_obsws_password(*state.engine);
  auto password = co_await std::move(rotating);
  if (!password) co_return engine_error_reply(std::move(password.error()));
  // The new password is stored by now; restarting before the reply means the client gets it when
  // it can already be used.
  auto restarting = restart(state.engine);
  co_await std::move(restarting);
  co_return json_reply(200, json::value_to_text(json::Value{{"password", std::move(*password)}}));
}

// Each handler holds a copy of state, so it doesn't depend on the caller's object.
void add_remote_control_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/studio/remote-control", [state](Request& r) { return remote_control_status_route(state, r); }});
  handlers.push_back({"POST", "/studio/remote-control", [state](Request& r) { return remote_control_change_route(state, r); }});
  handlers.push_back({"POST", "/studio/remote-control/password",
                      [state](Request& r) { return remote_control_password_route(state, r); }});
}

}  // namespace corvalith::server
