#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/changes/advanced_change.hpp"
#include "engine/tasks/ffmpeg_request.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/golive/golive_answers.hpp"
#include "server/routes/golive/golive_bodies.hpp"
#include "server/routes/golive/golive_routes.hpp"

namespace corvalith::server {

namespace {

// The cut needs FFmpeg: a missing one is asked for first, and only an unknown
// data folder stops the change, which never waits for the tool.
async::Task<engine::EngineResult<golive::GoLiveConfig>> choose_vertical_source(engine::Engine& engine,
                                                                               golive::VerticalSource source) {
  if (source == golive::VerticalSource::Cut) {
    if (auto asked = engine::request_ffmpeg(engine); !asked) co_return std::unexpected(std::move(asked.error()));
  }
  auto setting = engine::set_vertical_source(engine, source);
  co_return co_await std::move(setting);
}

}  // namespace

async::Task<Response> vertical_source_route(ServerState state, Request& request) {
  return saved_config_route<SourceBody>(std::move(state), request, [](engine::Engine& e, Request&, SourceBody b) {
    return choose_vertical_source(e, b.source);
  });
}

async::Task<Response> vertical_cut_route(ServerState state, Request& request) {
  return saved_config_route<golive::CutConfig>(
      std::move(state), request,
      [](engine::Engine& e, Request&, golive::CutConfig b) { return engine::set_vertical_cut(e, std::move(b)); });
}

// Members left out take their defaults, not the saved values: the body is
// the whole of the advanced settings.
async::Task<Response> advanced_route(ServerState state, Request& request) {
  return saved_config_route<golive::Advanced>(
      std::move(state), request,
      [](engine::Engine& e, Request&, golive::Advanced b) {
        return engine::set_golive_advanced(e.shared_from_this(), std::move(b));
      });
}

async::Task<Response> ffmpeg_route(ServerState state, Request& /*request*/) {
  auto asked = engine::request_ffmpeg(*state.engine);
  if (!asked) co_return engine_error_reply(std::move(asked.error()));
  co_return json_reply(200, json::value_to_text(engine::ffmpeg_state_to_json(*asked)));
}

}  // namespace corvalith::server
