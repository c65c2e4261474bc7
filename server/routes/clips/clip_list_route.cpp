/*
 * Two handlers answer clip requests: one lists the library, the other resolves one clip and probes
 * it with FFmpeg. Each awaits the engine's tasks in turn and stops at the first failure, wrapping
 * that error as an action error for the reply. add_clip_list_route puts both in the handler table,
 * with the server state captured by value.
 */
#include "server/routes/clips/clip_list_route.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "engine/ffmpeg/clip_probe.hpp"
#include "engine/tasks/clip_library.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

async::Task<Response> list_clips_route(ServerState state, Request& request) {
  const auto pairs = query_pairs(request.query());
  // Counted on the pair list, where repeats still show: "q=a&q=b" counts 2 and is refused before
  // the engine is asked.
  if (std::ranges::count(pairs, std::string("q"), &std::pair<std::string, std::string>::first) > 1) {
    co_return query_refusal_reply("q is given more than once");
  }
  const auto query = query_map(request.query());
  const auto q = query.find("q");
  // With no q the engine gets an empty search text.
  auto listing = engine::list_clips(state.engine, q == query.end() ? std::string() : q->second);
  auto view = co_await std::move(listing);
  if (!view) co_return engine_error_reply(engine::EngineError::action(std::move(view.error())));
  co_return json_reply(200, json::to_text(*view));
}

async::Task<Response> clip_details_route(ServerState state, Request& request) {
  const std::string* id = request.param("id");
  // A missing id becomes an empty string, so the refusal is left to the engine.
  auto resolving = engine::resolve_clip(state.engine, id ? *id : std::string());
  auto clip = co_await std::move(resolving);
  if (!clip) co_return engine_error_reply(engine::EngineError::action(std::move(clip.error())));
  // Asked for after the clip is resolved, so a clip that can't be resolved is reported ahead of a
  // missing FFmpeg.
  auto ffmpeg = engine::require_ffmpeg(*state.engine);
  if (!ffmpeg) co_return engine_error_reply(engine::EngineError::action(std::move(ffmpeg.error())));
  auto probing = engine::probe_clip(std::move(*ffmpeg), std::move(*clip));
  auto facts = co_await std::move(probing);
  if (!facts) co_return engine_error_reply(engine::EngineError::action(std::move(facts.error())));
  co_return json_reply(200, json::to_text(*facts));
}

}  // namespace

void add_clip_list_route(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/clips", [state](Request& r) { return list_clips_route(state, r); }});
  handlers.push_back({"GET", "/clips/{id}", [state](Request& r) { return clip_details_route(state, r); }});
}

}  // namespace corvalith::server
