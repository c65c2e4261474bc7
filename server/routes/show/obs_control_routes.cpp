#include "server/routes/show/obs_control_routes.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/obs_error_record.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/control/obs_requests.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

constexpr std::chrono::milliseconds kConnectLimit{4000};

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

struct SourceBody {
  std::string scene;
  std::int64_t item_id = 0;
  bool visible = false;
};
CORVALITH_JSON_RECORD(SourceBody);
CORVALITH_JSON_RECORD_FORM(SourceBody, "SourceBody", json::field("scene", &SourceBody::scene),
                           json::field("item_id", &SourceBody::item_id), json::field("visible", &SourceBody::visible))

async::Task<engine::EngineResult<obs::ObsClient>> open_obs(const engine::Engine& engine) {
  auto targeting = engine::connect_obs(engine);
  auto target = co_await std::move(targeting);
  if (!target) co_return std::unexpected(std::move(target.error()));
  auto opening = obs::obs_open_client(target->host, target->port, target->password, kConnectLimit);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(engine::obs_engine_error(std::move(client.error())));
  co_return std::move(*client);
}

// An OBS failure of a request is its record; null answers 204.
Response obs_answer(obs::ObsResult<json::Value> answer) {
  if (!answer) return studio_engine_error_reply(engine::obs_engine_error(std::move(answer.error())));
  if (answer->is_null()) return Response::empty(204);
  return studio_value_reply(200, std::move(*answer));
}

// Written out route by route, each awaited value held in a named local: g++ 12
// mishandles temporaries and coroutine lambdas inside co_await.
async::Task<Response> scenes_route(ServerState state, Request& /*request*/) {
  auto opening = open_obs(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto listing = obs::obs_list_scenes(*client);
  auto list = co_await std::move(listing);
  if (!list) co_return obs_answer(std::unexpected(std::move(list.error())));
  co_return obs_answer(json::to_value(*list));
}

async::Task<Response> inputs_route(ServerState state, Request& /*request*/) {
  auto opening = open_obs(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto listing = obs::obs_list_inputs(*client);
  auto inputs = co_await std::move(listing);
  if (!inputs) co_return obs_answer(std::unexpected(std::move(inputs.error())));
  co_return obs_answer(json::to_value(*inputs));
}

async::Task<Response> stream_route(ServerState state, Request& /*request*/) {
  auto opening = open_obs(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto asking = obs::obs_stream_status(*client);
  auto active = co_await std::move(asking);
  if (!active) co_return obs_answer(std::unexpected(std::move(active.error())));
  co_return obs_answer(json::Value{{"streaming", *active}});
}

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
  auto opening = open_obs(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto setting = obs::obs_set_program_scene(*client, std::move(body->scene));
  auto set = co_await std::move(setting);
  co_return obs_answer(done(std::move(set)));
}

async::Task<Response> mute_route(ServerState state, Request& request) {
  auto reading = read_json_body<MuteBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto opening = open_obs(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto setting = obs::obs_set_input_mute(*client, std::move(body->input), body->muted);
  auto set = co_await std::move(setting);
  co_return obs_answer(done(std::move(set)));
}

async::Task<Response> source_route(ServerState state, Request& request) {
  auto reading = read_json_body<SourceBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto opening = open_obs(*state.engine);
  auto client = co_await std::move(opening);
  if (!client) co_return studio_engine_error_reply(std::move(client.error()));
  auto setting = obs::obs_set_source_visible(*client, std::move(body->scene), body->item_id, body->visible);
  auto set = co_await std::move(setting);
  co_return obs_answer(done(std::move(set)));
}

}  // namespace

void add_obs_control_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/obs/scenes", [state](Request& r) { return scenes_route(state, r); }});
  handlers.push_back({"GET", "/obs/inputs", [state](Request& r) { return inputs_route(state, r); }});
  handlers.push_back({"GET", "/obs/stream", [state](Request& r) { return stream_route(state, r); }});
  handlers.push_back({"POST", "/obs/scene", [state](Request& r) { return scene_route(state, r); }});
  handlers.push_back({"POST", "/obs/input/mute", [state](Request& r) { return mute_route(state, r); }});
  handlers.push_back({"POST", "/obs/source", [state](Request& r) { return source_route(state, r); }});
}

}  // namespace corvalith::server
