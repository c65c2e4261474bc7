/*
 * Maps HTTP calls onto the show's sequence: start, end, skip, cut to live and cancel. Start and
 * end first parse a JSON body, and a body that doesn't fit is answered before the sequence is
 * called. The result of an action goes through one helper, which answers either the engine's
 * refusal or the session it returned. The two reads skip that helper because they have no refusal
 * to pass on, and the alerts read answers an object of its own.
 */
#include "server/routes/show/show_routes.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/show/live_watch.hpp"
#include "engine/engine.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/studio/show_view.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "show/sequence/at_zero.hpp"
#include "show/sequence/countdown_cancel.hpp"
#include "show/sequence/show_end.hpp"
#include "show/sequence/show_start.hpp"

namespace corvalith::server {

// kDefault lets a member be left out, and it then keeps the struct's initial value: {"force":true}
// leaves stream at none.
CORVALITH_JSON_RECORD_FORM(ShowStartBody, "ShowStartRequest",
                           json::field("force", &ShowStartBody::force, json::kDefault),
                           json::field("stream", &ShowStartBody::stream, json::kDefault));

CORVALITH_JSON_RECORD_FORM(ShowEndBody, "ShowEndRequest", json::field("now", &ShowEndBody::now, json::kDefault));

namespace {

// A missing session becomes a default Value, which is written as null, so the reply is
// {"show":null} and the show member is present either way.
Response show_reply(unsigned status, const std::optional<core::ShowSession>& session) {
  json::Value out = json::Value::object();
  out["show"] = session ? json::to_value(*session) : json::Value();
  return json_reply(status, json::value_to_text(out));
}

// The status passed in counts only on success, 201 for a start and 200 for the others; a refusal
// gets its status from the engine's error.
Response session_reply(engine::EngineResult<core::ShowSession> answer, unsigned status) {
  if (!answer) return engine_error_reply(std::move(answer.error()));
  return show_reply(status, *answer);
}

async::Task<Response> show_get_route(ServerState state) {
  co_return show_reply(200, engine::show_session_snapshot(*state.engine));
}

async::Task<Response> show_start_route(ServerState state, Request& request) {
  auto read = read_json_body<ShowStartBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto starting = show::start_show(state.engine, body->force, body->stream);
  co_return session_reply(co_await std::move(starting), 201);
}

async::Task<Response> show_end_route(ServerState state, Request& request) {
  auto read = read_json_body<ShowEndBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto ending = show::end_show(state.engine, body->now, std::nullopt);
  co_return session_reply(co_await std::move(ending), 200);
}

// Needs a running countdown: in the pre-show this is refused with 404 and no_countdown.
async::Task<Response> show_skip_route(ServerState state) {
  auto skipping = show::skip_countdown(*state.engine);
  co_return session_reply(co_await std::move(skipping), 200);
}

// Unlike skip, this also works in the pre-show, where it takes the show from starting straight to
// live.
async::Task<Response> show_live_scene_route(ServerState state) {
  auto cutting = show::cut_to_live(*state.engine);
  co_return session_reply(co_await std::move(cutting), 200);
}

// The live watch's alerts standing now, by key in byte order.
async::Task<Response> show_alerts_route(ServerState state) {
  // active_alert_ids is handed to read, so the reply is built from the keys it returns and not
  // from the issues themselves.
  const auto keys = state.engine->live_watch().issues.read(core::active_alert_ids);
  json::Value out = json::Value::object();
  out["alerts"] = json::to_value(keys);
  co_return json_reply(200, json::value_to_text(out));
}

async::Task<Response> show_cancel_route(ServerState state) {
  // cancel_countdown gives its result directly, so there is nothing to await here, unlike the
  // other actions.
  co_return session_reply(show::cancel_countdown(*state.engine), 200);
}

}  // namespace

void add_show_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/show", [state](Request&) { return show_get_route(state); }});
  handlers.push_back({"GET", "/show/alerts", [state](Request&) { return show_alerts_route(state); }});
  // The request is passed on by reference, so it has to stay alive until the coroutine has
  // finished reading the body.
  handlers.push_back({"POST", "/show/start", [state](Request& r) { return show_start_route(state, r); }});
  handlers.push_back({"POST", "/show/end", [state](Request& r) { return show_end_route(state, r); }});
  handlers.push_back({"POST", "/show/countdown/skip", [state](Request&) { return show_skip_route(state); }});
  handlers.push_back({"POST", "/show/live-scene", [state](Request&) { return show_live_scene_route(state); }});
  handlers.push_back({"POST", "/show/countdown/cancel", [state](Request&) { return show_cancel_route(state); }});
}

}  // namespace corvalith::server
