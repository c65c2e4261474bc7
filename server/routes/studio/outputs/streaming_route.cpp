/*
 * Answers the Studio's stream requests by handing them to the engine: POST switches the stream on
 * or off and GET reads its state. Each route builds an engine task, awaits it and turns the result
 * into a reply, with a separate way out for an error. The POST body is parsed first, and one that
 * fails never reaches the engine.
 */
#include "server/routes/studio/outputs/streaming_route.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "engine/studio_host/reads/studio_status_view.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

// on must be present, while a missing discard_delay falls back to false: {"on":true} is a whole
// body, and {"discard_delay":true} is refused.
CORVALITH_JSON_RECORD_FORM(StreamBody, "StreamBody", json::field("on", &StreamBody::on),
                           json::field("discard_delay", &StreamBody::discard_delay, json::kDefault));

async::Task<Response> studio_streaming_route(ServerState state, Request& request) {
  auto read = read_json_body<StreamBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto switching = engine::studio_set_streaming(*state.engine, body->on);
  auto answer = co_await std::move(switching);
  if (!answer) co_return studio_engine_error_reply(std::move(answer.error()));
  if (!body->on && body->discard_delay) {
    // The stop stays done; without a host there is no delay to drop.
    auto host = engine::studio_host_or_unavailable(*state.engine);
    if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  }
  co_return studio_value_reply(200, *answer);
}

// The main stream as the Studio reports it (null while nothing streams), with
// what its destinations say of it.
async::Task<Response> studio_stream_state_route(ServerState state) {
  auto asking = engine::studio_stream_status(*state.engine);
  auto status = co_await std::move(asking);
  if (!status) co_return studio_engine_error_reply(std::move(status.error()));
  co_return studio_value_reply(200, *status);
}

void add_studio_streaming_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // The handlers capture state by copy, since they run after this function has returned and its
  // reference may have ended.
  handlers.push_back({"GET", "/studio/engine/stream", [state](Request&) { return studio_stream_state_route(state); }});
  handlers.push_back({"POST", "/studio/engine/stream", [state](Request& r) { return studio_streaming_route(state, r); }});
}

}  // namespace corvalith::server
