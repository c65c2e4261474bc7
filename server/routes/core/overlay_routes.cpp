/*
 * Turns HTTP requests about overlays into engine operations and their results into answers. A
 * route takes the id from the path or reads a typed body, awaits one engine task, and then answers
 * either the error or the result as JSON. Create and edit refuse an unreadable body before the
 * engine is asked for anything. Create, read, edit and address rotation end in overlay_reply, so
 * their success answers have one shape, and the list builds its entries with the same
 * overlay_view. Deletion answers with no body, and the OBS route answers what the engine reports
 * about the placing.
 */
#include "server/routes/core/overlay_routes.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/designs/overlay_changes.hpp"
#include "engine/designs/overlay_list.hpp"
#include "engine/designs/overlay_pages.hpp"
#include "engine/engine.hpp"
#include "engine/obs/overlay_into_obs.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

using json::field;

// What a client sees of an overlay. The fields are picked one by one, so a new field of
// core::Overlay reaches the answers only once it is added here, to the form below and to
// overlay_view.
struct OverlayView {
  std::string id;
  std::string name;
  std::string url;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<core::Widget> widgets;
  std::int64_t updated_at = 0;
  std::optional<core::DesignRef> design;
};
CORVALITH_JSON_RECORD(OverlayView);
CORVALITH_JSON_RECORD_FORM(OverlayView, "OverlayView", field("id", &OverlayView::id), field("name", &OverlayView::name),
                           field("url", &OverlayView::url), field("width", &OverlayView::width),
                           field("height", &OverlayView::height), field("widgets", &OverlayView::widgets),
                           field("updated_at", &OverlayView::updated_at), field("design", &OverlayView::design))

// The view's url is the page address the engine holds now.
OverlayView overlay_view(const engine::Engine& engine, const core::Overlay& o) {
  // Filled by position: the order must follow the members of OverlayView. Width and height have
  // the same type, so swapping them would still compile.
  return OverlayView{o.id,         o.name,  engine::overlay_url(engine.addresses(), o), o.width, o.height, o.widgets,
                     o.updated_at, o.design};
}

// The status applies to success only; on failure the engine's error decides the whole answer. The
// error is tested first because *o may only be read when a value is there.
Response overlay_reply(unsigned status, const engine::Engine& engine, engine::EngineResult<core::Overlay> o) {
  if (!o) return engine_error_reply(std::move(o.error()));
  return json_reply(status, json::to_text(overlay_view(engine, *o)));
}

}  // namespace

async::Task<Response> list_overlays_route(ServerState state, Request&) {
  auto listing = engine::list_overlays(*state.engine);
  auto overlays = co_await std::move(listing);
  if (!overlays) co_return engine_error_reply(std::move(overlays.error()));
  // Stays empty when there are no overlays, so the answer is then an empty list with 200 and not
  // an error.
  std::vector<OverlayView> views;
  for (const auto& o : *overlays) views.push_back(overlay_view(*state.engine, o));
  co_return json_reply(200, json::to_text(views));
}

async::Task<Response> create_overlay_route(ServerState state, Request& request) {
  auto read = read_json_body<engine::NewOverlay>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto create = engine::create_overlay(state.engine->store_handle(), std::move(*body));
  co_return overlay_reply(201, *state.engine, co_await std::move(create));
}

async::Task<Response> read_overlay_route(ServerState state, Request& request) {
  auto load = engine::load_overlay(state.engine->store_handle(), *request.param("id"));
  co_return overlay_reply(200, *state.engine, co_await std::move(load));
}

async::Task<Response> edit_overlay_route(ServerState state, Request& request) {
  // Copied before the first await, so the id used after the body has been read is this coroutine's
  // own string.
  const std::string id = *request.param("id");
  auto read = read_json_body<engine::OverlayEdit>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto update = engine::update_overlay(*state.engine, id, std::move(*body));
  co_return overlay_reply(200, *state.engine, co_await std::move(update));
}

async::Task<Response> delete_overlay_route(ServerState state, Request& request) {
  auto remove = engine::delete_overlay(*state.engine, *request.param("id"));
  auto done = co_await std::move(remove);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  // There is no overlay left to show, so success is 204 without a body.
  co_return Response::empty(204);
}

async::Task<Response> rotate_overlay_url_route(ServerState state, Request& request) {
  auto rotate = engine::rotate_overlay_url(*state.engine, *request.param("id"));
  co_return overlay_reply(200, *state.engine, co_await std::move(rotate));
}

async::Task<Response> add_overlay_to_obs_route(ServerState state, Request& request) {
  auto adding = engine::add_overlay_to_obs(*state.engine, *request.param("id"));
  auto placed = co_await std::move(adding);
  if (!placed) co_return engine_error_reply(std::move(placed.error()));
  co_return json_reply(200, json::to_text(*placed));
}

}  // namespace corvalith::server
