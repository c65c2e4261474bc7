/*
 * Lists the fixed overlay themes for first-run set-up and records that set-up is finished. The
 * themes are compiled in and need no engine state, while the finish goes through an engine job
 * that can fail.
 */
#include "server/routes/core/setup_routes.hpp"

#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// The members point at string literals, which live as long as the program, so the table can be
// constexpr and copies nothing.
struct Theme {
  const char* id;
  const char* name;
  const char* description;
};

// Always these five, in this order.
constexpr Theme kThemes[] = {
    {"molten", "Molten", "Liquid-metal cards with a cobalt edge. The default."},
    {"daylight", "Daylight", "Clean white cards that read well on busy games."},
    {"arcade", "Arcade", "Chunky pixel type and hard shadows."},
    {"minimal", "Minimal", "Just the words, for streams that want quiet overlays."},
    {"sticker", "Sticker", "Bright cut-out shapes that pop on camera."},
};

}  // namespace

async::Task<Response> list_themes_route(ServerState, Request&) {
  json::Value out = json::Value::array();
  // The order of the table is the order of the answer.
  for (const Theme& t : kThemes) {
    json::Value theme = json::Value::object();
    theme["id"] = t.id;
    theme["name"] = t.name;
    theme["description"] = t.description;
    out.push_back(std::move(theme));
  }
  co_return json_reply(200, json::value_to_text(out));
}

async::Task<Response> complete_setup_route(ServerState state, Request&) {
  auto marking = engine::mark_setup_done_job(*state.engine);
  auto marked = co_await std::move(marking);
  // The empty 204 is sent only once the job has succeeded; a failure reaches the page as an error
  // instead.
  if (!marked) co_return engine_error_reply(std::move(marked.error()));
  co_return Response::empty(204);
}

}  // namespace corvalith::server
