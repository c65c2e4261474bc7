/*
 * Lets a client control OBS and the Studio's scene switcher over HTTP. Routes that talk to OBS
 * directly decode their body first, then open a client, send one request and turn the result into
 * a reply, stopping at the first failure. The stream switch, the last health reading and the
 * switcher settings go through the engine instead, without opening a client here. Body and client
 * failures are answered directly, while failures of an OBS request pass through a shared helper
 * that also maps a null result to 204.
 */
#include "server/routes/show/obs_control_routes.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/clock.hpp"
#include "engine/obs/obs_health.hpp"
#include "engine/obs/obs_stream_switch.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "engine/studio/scenes_config_change.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/obs_error_record.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/control/obs_stats.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

// The body of the scene change; its text is validated in the route, not by this record.
struct SceneBody {
  std::string scene;
};
CORVALITH_JSON_RECORD(SceneBody);
CORVALITH_JSON_RECORD_FORM(SceneBody, "SceneBody", json::field("scene", &SceneBody::scene))

struct MuteBody {
  std::string input;
  bool muted = false;
};
CORVALITH_JSON_RECORD(MuteBody);
CORVALITH_JSON_RECORD_FORM(MuteBody, "MuteBody", json::field("input", &MuteBody::input),
                           json::field("muted", &MuteBody::muted))

struct StreamOnBody {
  // The wanted state and not a toggle, so the client says which way to switch.
  bool on = false;
};
CORVALITH_JSON_RECORD(StreamOnBody);
CORVALITH_JSON_RECORD_FORM(StreamOnBody, "BrbBody", json::field("on", &StreamOnBody::on))

struct SourceBody {
  std::string scene;
  // Signed 64-bit, and passed to OBS together with the scene name, which says where the item is
  // looked up.
  std::int64_t item_id = 0;
  bool visible = false;
};
CORVALITH_JSON_RECORD(SourceBody);
CORVALITH_JSON_RECORD_FORM(SourceBody, "SourceBody", json::field("scene", &SourceBody::scene),
                           json::field("item_id", &SourceBody::item_id), json::field("visible", &SourceBody::visible))

// An OBS failure of a request is its record; null answers 204.
Response obs_answer(obs::ObsResult<json::Value> answer) {
  // The failure must be handled first, because the value may be read only when the result holds
  // one.
  if (!answer) return studio_engine_error_reply(engine::obs_engine_error(std::move(answer.error())));
  if (answer->is_null()) return Response::empty(204);
  return studio_value_reply(200, std::move(*answer));
}

// Written out route by route, each awaited value held in a named local: g++ 12
// mishandles temporaries and coroutine lambdas inside co_await.
async::Task<Response> scenes_route(ServerState state, Request& /*request*/) {
  // The client is opened for this request and held in the coroutine's frame, so it stays alive
  // across the awaits that use it.
  auto opening = engine::open_obs_client(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto listing = obs::obs_list_scenes(*client);
  auto list = co_await std::move(listing);
  // Rewraps the error in the result type obs_answer takes, so a failed listing gets the same reply
  // as any other failed OBS request.
  if (!list) co_return obs_answer(std::unexpected(std::move(list.error())));
  co_return obs_answer(json::to_value(*list));
}

async::Task<Response> inputs_route(ServerState state, Request& /*request*/) {
  auto opening = engine::open_obs_client(*state.engine);
  auto client = co_await std::move(opening);
  // Failing to open a client already yields an engine error, so it skips the OBS error conversion
  // used further down.
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto listing = obs::obs_list_inputs(*client);
  auto inputs = co_await std::move(listing);
  if (!inputs) co_return obs_answer(std::unexpected(std::move(inputs.error())));
  co_return obs_answer(json::to_value(*inputs));
}

async::Task<Response> stream_route(ServerState state, Request& /*request*/) {
  auto opening = engine::open_obs_client(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto asking = obs::obs_stream_status(*client);
  auto active = co_await std::move(asking);
  if (!active) co_return obs_answer(std::unexpected(std::move(active.error())));
  // Wrapped in an object, so the answer is {"streaming":true} or {"streaming":false} and never the
  // 204 kept for null.
  co_return obs_answer(json::Value{{"streaming", *active}});
}

// Turns a result without a value into one holding JSON null, which obs_answer then sends as 204;
// an error passes through unchanged.
obs::ObsResult<json::Value> done(obs::ObsResult<void> set) {
  if (!set) return std::unexpected(std::move(set.error()));
  return json::Value();
}

async::Task<Response> scene_route(ServerState state, Request& request) {
  auto reading = read_json_body<SceneBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // Checked before OBS is reached; the name goes on as sent, blanks and all.
  if (!core::is_valid_name(body->scene)) {
    co_return studio_error_reply(api_error(400, "invalid", "scene: a scene name of 1 to 100 characters."));
  }
  auto opening = engine::open_obs_client(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  // The name is moved out of the body, which must not be read for it after this line.
  auto setting = obs::obs_set_program_scene(*client, std::move(body->scene));
  auto set = co_await std::move(setting);
  co_return obs_answer(done(std::move(set)));
}

// Unlike the scene change, the input name isn't checked here; it goes to OBS as sent, and a
// refusal comes back as an OBS error.
async::Task<Response> mute_route(ServerState state, Request& request) {
  auto reading = read_json_body<MuteBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto opening = engine::open_obs_client(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  // Sets the given state instead of flipping it, so repeating the request asks for the same
  // result.
  auto setting = obs::obs_set_input_mute(*client, std::move(body->input), body->muted);
  auto set = co_await std::move(setting);
  co_return obs_answer(done(std::move(set)));
}

async::Task<Response> source_route(ServerState state, Request& request) {
  auto reading = read_json_body<SourceBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto opening = engine::open_obs_client(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  // Moving the scene leaves the item id and visibility intact, since they are separate members, so
  // the order in which the arguments are evaluated doesn't matter.
  auto setting = obs::obs_set_source_visible(*client, std::move(body->scene), body->item_id, body->visible);
  auto set = co_await std::move(setting);
  co_return obs_answer(done(std::move(set)));
}

async::Task<Response> switch_stream_route(ServerState state, Request& request) {
  auto reading = read_json_body<StreamOnBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // Passes the engine handle itself, not a reference to the engine as the client opening does, and
  // leaves the contact with OBS to that call.
  auto switching = engine::switch_obs_stream(state.engine, body->on);
  auto streaming = co_await std::move(switching);
  if (!streaming) co_return studio_engine_error_reply(std::move(streaming.error()));
  // Reports the state the engine returned, not the one the body asked for.
  co_return studio_value_reply(200, json::Value{{"streaming", *streaming}});
}

// Keeps the "health" member present even without a reading, so the answer is {"health":null} and
// not an empty object.
json::Value health_answer(const std::optional<engine::ObsHealth>& health) {
  json::Value out = json::Value::object();
  out["health"] = health ? json::to_value(*health) : json::Value();
  return out;
}

// Reads the engine's snapshot and opens no client, so it answers even while OBS is unreachable.
async::Task<Response> read_health_route(ServerState state, Request& /*request*/) {
  co_return studio_value_reply(200, health_answer(engine::obs_health_snapshot(*state.engine)));
}

async::Task<Response> check_health_route(ServerState state, Request& /*request*/) {
  auto opening = engine::open_obs_client(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  // A clock before 1970 gives a negative time, and casting -1 to unsigned would yield
  // 18446744073709551615; the clamp makes it 0 instead.
  const auto at = static_cast<std::uint64_t>(std::max<std::int64_t>(0, state.engine->clock().now_unix_ms()));
  auto reading = obs::obs_get_stats(*client, at);
  auto stats = co_await std::move(reading);
  if (!stats) co_return obs_answer(std::unexpected(std::move(stats.error())));
  // Recorded in the engine only after the stats arrived, so a failed check returns earlier and
  // records nothing here. The answer has the same shape as the plain read.
  co_return studio_value_reply(200, health_answer(engine::record_obs_health(state.engine, *stats)));
}

// Answers the scene settings held by the Studio in memory, with no OBS request.
async::Task<Response> read_switcher_route(ServerState state, Request& /*request*/) {
  co_return studio_value_reply(200, json::to_value(state.engine->studio().scenes()));
}

async::Task<Response> change_switcher_route(ServerState state, Request& request) {
  // An object of any members: a body of another shape is the extractor's refusal.
  auto reading = read_json_body<engine::ScenesPatch>(request);
  auto patch = co_await std::move(reading);
  if (!patch) co_return studio_error_reply(std::move(patch.error()));
  // The engine applies the patch and returns the resulting settings, so the client receives the
  // whole record even when it sent one member.
  auto changing = engine::patch_studio_scenes(*state.engine, std::move(*patch));
  auto changed = co_await std::move(changing);
  if (!changed) co_return studio_engine_error_reply(std::move(changed.error()));
  co_return studio_value_reply(200, json::to_value(*changed));
}

}  // namespace

// Each lambda holds a copy of the state and passes it by value into its coroutine, which therefore
// doesn't depend on the lambda's lifetime. The request goes by reference and must outlive the
// returned task. Paths such as /obs/stream appear twice and are told apart by method: GET reads,
// POST acts.
void add_obs_control_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/obs/scenes", [state](Request& r) { return scenes_route(state, r); }});
  handlers.push_back({"GET", "/obs/inputs", [state](Request& r) { return inputs_route(state, r); }});
  handlers.push_back({"GET", "/obs/stream", [state](Request& r) { return stream_route(state, r); }});
  handlers.push_back({"POST", "/obs/scene", [state](Request& r) { return scene_route(state, r); }});
  handlers.push_back({"POST", "/obs/input/mute", [state](Request& r) { return mute_route(state, r); }});
  handlers.push_back({"POST", "/obs/source", [state](Request& r) { return source_route(state, r); }});
  handlers.push_back({"POST", "/obs/stream", [state](Request& r) { return switch_stream_route(state, r); }});
  handlers.push_back({"GET", "/obs/health", [state](Request& r) { return read_health_route(state, r); }});
  handlers.push_back({"POST", "/obs/health", [state](Request& r) { return check_health_route(state, r); }});
  handlers.push_back({"GET", "/obs/switcher", [state](Request& r) { return read_switcher_route(state, r); }});
  handlers.push_back({"PUT", "/obs/switcher", [state](Request& r) { return change_switcher_route(state, r); }});
}

}  // namespace corvalith::server
