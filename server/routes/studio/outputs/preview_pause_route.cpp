/*
 * Changes or reads the pause of the Studio's preview through the engine. Both routes answer with
 * the same object of one member, paused, so a page can handle either reply in the same way.
 */
#include "server/routes/studio/outputs/preview_pause_route.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

struct PausedBody {
  bool paused = false;
};
CORVALITH_JSON_RECORD(PausedBody);
// The member has no json::kDefault, so the false above doesn't stand in for a body that leaves it
// out.
CORVALITH_JSON_RECORD_FORM(PausedBody, "PausedBody", json::field("paused", &PausedBody::paused));

}  // namespace

async::Task<Response> preview_pause_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<PausedBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto pausing = engine::studio_set_preview_paused(*state.engine, body->paused);
  auto paused = co_await std::move(pausing);
  if (!paused) co_return studio_engine_error_reply(std::move(paused.error()));
  // The reply carries the engine's result and not body->paused, so it doesn't merely echo the
  // request.
  co_return studio_value_reply(200, json::Value{{"paused", *paused}});
}

async::Task<Response> preview_paused_route(ServerState state, Request&) {
  auto asking = engine::studio_preview_paused(*state.engine);
  auto paused = co_await std::move(asking);
  if (!paused) co_return studio_engine_error_reply(std::move(paused.error()));
  co_return studio_value_reply(200, json::Value{{"paused", *paused}});
}

}  // namespace corvalith::server
