/*
 * Answers the music view for both reading and patching, so a client handles one shape. A change
 * passes through two stages, decoding the body and then applying the patch in the engine, and a
 * failure at either one ends the request with its own error reply.
 */
#include "server/routes/show/music_routes.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/music/music_state.hpp"
#include "engine/studio/music_settings_change.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// Needs no request, and takes the state by value so the task owns its copy.
async::Task<Response> read_music_route(ServerState state) {
  co_return json_reply(200, json::value_to_text(engine::music_view_to_json(engine::music_view(*state.engine))));
}

async::Task<Response> change_music_route(ServerState state, Request& request) {
  // An object of any members: a body of another shape is the extractor's refusal.
  auto read = read_json_body<engine::ConfigPatch>(request);
  auto patch = co_await std::move(read);
  if (!patch) co_return api_error_response(std::move(patch.error()));
  // The patch is moved into the engine call and must not be read afterwards.
  auto changing = engine::change_music_settings(*state.engine, std::move(*patch));
  auto changed = co_await std::move(changing);
  if (!changed) co_return engine_error_reply(std::move(changed.error()));
  // Built from the view the change returned, not from a second read of the engine.
  co_return json_reply(200, json::value_to_text(engine::music_view_to_json(*changed)));
}

}  // namespace

void add_music_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/music", [state](Request&) { return read_music_route(state); }});
  handlers.push_back({"PUT", "/music", [state](Request& r) { return change_music_route(state, r); }});
}

}  // namespace corvalith::server
