#include "server/routes/studio/engine/engine_read_routes.hpp"

#include <cstdint>
#include <memory>
#include <utility>

#include "base/json/json.hpp"
#include "core/speech/speech_models.hpp"
#include "engine/addresses.hpp"
#include "engine/engine.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/reads/studio_host_reads.hpp"
#include "engine/studio_host/reads/studio_engine_views.hpp"
#include "engine/studio_host/reads/studio_stats_view.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/studio_settings_apply.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

enum class HostRead : std::uint8_t { Screens, Apps, Monitoring };

// The host is let go before the answer goes out.
async::Task<engine::EngineResult<json::Value>> read_host(const ServerState& state, HostRead read) {
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = read == HostRead::Screens ? held->screens()
                : read == HostRead::Apps  ? held->running_apps(true)
                                          : held->monitoring_devices();
  auto answer = engine::from_host(co_await std::move(asking));
  held.reset();
  co_return answer;
}

async::Task<Response> screens_route(ServerState state, Request& /*request*/) {
  auto reading = read_host(state, HostRead::Screens);
  auto screens = co_await std::move(reading);
  if (!screens) co_return studio_engine_error_reply(std::move(screens.error()));
  co_return studio_value_reply(200, *screens);
}

// The audio outputs monitoring can play to, as the host lists them.
async::Task<Response> monitoring_route(ServerState state, Request& /*request*/) {
  auto reading = read_host(state, HostRead::Monitoring);
  auto devices = co_await std::move(reading);
  if (!devices) co_return studio_engine_error_reply(std::move(devices.error()));
  co_return studio_value_reply(200, *devices);
}

// The host tells the windows apart from the one in front; this list is the windows.
async::Task<Response> apps_route(ServerState state, Request& /*request*/) {
  auto reading = read_host(state, HostRead::Apps);
  auto apps = co_await std::move(reading);
  if (!apps) co_return studio_engine_error_reply(std::move(apps.error()));
  if (apps->is_object() && apps->contains("running")) co_return studio_value_reply(200, (*apps)["running"]);
  co_return studio_value_reply(200, *apps);
}

async::Task<Response> kinds_route(ServerState state, Request& /*request*/) {
  auto reading = engine::studio_source_kinds(*state.engine);
  auto kinds = co_await std::move(reading);
  if (!kinds) co_return studio_engine_error_reply(std::move(kinds.error()));
  co_return studio_value_reply(200, *kinds);
}

async::Task<Response> vertical_follow_route(ServerState state, Request& /*request*/) {
  auto reading = engine::studio_vertical_follow(*state.engine, json::Value());
  auto follow = co_await std::move(reading);
  if (!follow) co_return studio_engine_error_reply(std::move(follow.error()));
  co_return studio_value_reply(200, *follow);
}

async::Task<Response> show_log_route(ServerState state, Request& /*request*/) {
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = held->show_log();
  auto shown = engine::from_host(co_await std::move(asking));
  held.reset();
  if (!shown) co_return studio_engine_error_reply(std::move(shown.error()));
  co_return Response::empty(204);
}

// This program applies no automatic encoder set-up, so no settings can wait to be
// rolled back before they are read.
async::Task<Response> studio_settings_route(ServerState state, Request& /*request*/) {
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = held->settings();
  auto settings = engine::from_host(co_await std::move(asking));
  held.reset();
  if (!settings) co_return studio_engine_error_reply(std::move(settings.error()));
  co_return studio_value_reply(200, json::to_value(*settings));
}

// The whole document: a member left out takes its default, not the Studio's value.
async::Task<Response> save_studio_settings_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<studio::StudioSettings>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto saving = engine::apply_studio_settings(*state.engine, std::move(*body));
  auto saved = co_await std::move(saving);
  if (!saved) co_return studio_engine_error_reply(std::move(saved.error()));
  co_return studio_value_reply(200, *saved);
}

async::Task<Response> stats_route(ServerState state, Request& /*request*/) {
  auto reading = engine::studio_stats(*state.engine);
  auto stats = co_await std::move(reading);
  if (!stats) co_return studio_engine_error_reply(std::move(stats.error()));
  co_return studio_value_reply(200, *stats);
}

async::Task<Response> captions_route(ServerState state, Request& /*request*/) {
  auto reading = engine::studio_captions(*state.engine, std::nullopt);
  auto captions = co_await std::move(reading);
  if (!captions) co_return studio_engine_error_reply(std::move(captions.error()));
  co_return studio_value_reply(200, *captions);
}

async::Task<Response> set_captions_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<studio::CaptionsSet>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto changing = engine::studio_captions(*state.engine, std::move(*body));
  auto captions = co_await std::move(changing);
  if (!captions) co_return studio_engine_error_reply(std::move(captions.error()));
  co_return studio_value_reply(200, *captions);
}

async::Task<Response> speech_models_route(ServerState state, Request& /*request*/) {
  const auto models = core::list_speech_models(state.engine->addresses().data_folder());
  co_return studio_value_reply(200, core::speech_models_to_json(models));
}

}  // namespace

void add_engine_read_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "GET", "/studio/engine/kinds", kinds_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/screens", screens_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/apps", apps_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/monitoring", monitoring_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/vertical/follow", vertical_follow_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/log/show", show_log_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/settings", studio_settings_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/settings", save_studio_settings_route);
  bind_studio_route(state, handlers, "GET", "/speech/models", speech_models_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/stats", stats_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/captions", captions_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/captions", set_captions_route);
}

}  // namespace corvalith::server
