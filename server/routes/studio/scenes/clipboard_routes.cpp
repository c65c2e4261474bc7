/*
 * Handles the requests that fill, paste, show and empty the engine's one clipboard slot. A copy
 * reads its body, runs a Studio command, builds a clip from the answer and hands it to keep, which
 * stores it. A paste reads its body, takes a view of the slot, checks the kind of clip and sends
 * the payload back in a command. Showing and clearing run no Studio command. The slot on
 * state.engine is what the requests share, so a paste depends on the latest copy that succeeded.
 */
#include "server/routes/studio/scenes/clipboard_routes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "engine/studio/studio_clip.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_bodies.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;
using engine::ClipKind;

struct CopySourceBody {
  std::string scene;
  std::int64_t id = 0;
};
CORVALITH_JSON_RECORD(CopySourceBody);
CORVALITH_JSON_RECORD_FORM(CopySourceBody, "CopySourceBody", json::field("scene", &CopySourceBody::scene),
                           json::field("id", &CopySourceBody::id))

struct PasteSourceBody {
  std::string scene;
};
CORVALITH_JSON_RECORD(PasteSourceBody);
CORVALITH_JSON_RECORD_FORM(PasteSourceBody, "PasteSourceBody", json::field("scene", &PasteSourceBody::scene))

ApiError clipboard_empty() {
  return api_error(404, "clipboard_empty", "Nothing is copied yet.", "Copy a source or its filters first, then paste.");
}

// A paste of the other kind of copy: the clipboard keeps it.
ApiError holds_the_other(ClipKind held) {
  // The argument is the kind held, while the message asks for the opposite one: held filters mean
  // a source was to be pasted.
  return held == ClipKind::Filters
             ? api_error(400, "invalid", "The clipboard holds filters, not a source: copy a source first.")
             : api_error(400, "invalid", "The clipboard holds a source, not filters: copy filters first.");
}

// The new entry replaces the old one only once it is whole.
Response keep(const ServerState& state, engine::EngineResult<engine::StudioClip> clip) {
  // A clip that couldn't be built returns here, before the slot is touched, so the earlier copy
  // stays.
  if (!clip) return studio_engine_error_reply(std::move(clip.error()));
  // The view has to be made before the next line moves the clip into the slot. It has the same
  // form clipboard_route answers with.
  auto view = engine::studio_clip_json(*clip);
  engine::set_studio_clipboard(*state.engine, std::move(*clip));
  return studio_value_reply(200, view);
}

async::Task<Response> copy_source_route(ServerState state, Request& request) {
  auto read = read_json_body<CopySourceBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The scene name is needed twice: the command takes the body's string by move, and the clip
  // records this one as where it came from.
  std::string from = body->scene;
  studio::StudioCommand command = cmd::CopySource{std::move(body->scene), body->id};
  auto running = run_studio_command_json(state, std::move(command));
  auto copy = co_await std::move(running);
  // A refused command ends the route before keep, so the slot still holds what it held.
  if (!copy) co_return studio_error_reply(std::move(copy.error()));
  co_return keep(state, engine::source_clip_from_copy(std::move(*copy), std::move(from)));
}

async::Task<Response> copy_filters_route(ServerState state, Request& request) {
  auto read = read_json_body<ClipFiltersBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Without an item the name alone says whose filters to copy, and scene and item stay unset.
  cmd::CopyFilters copy_filters{std::move(body->name), std::nullopt, {}, std::nullopt};
  if (body->item) {
    // Scene and item are set together, since an id means something only within its scene. The name
    // still goes along for the Studio to compare with the source the item shows.
    copy_filters.scene = std::move(body->item->scene);
    copy_filters.item = body->item->id;
  }
  studio::StudioCommand command = std::move(copy_filters);
  auto running = run_studio_command_json(state, std::move(command));
  auto copy = co_await std::move(running);
  if (!copy) co_return studio_error_reply(std::move(copy.error()));
  co_return keep(state, engine::filters_clip_from_copy(std::move(*copy)));
}

async::Task<Response> paste_source_route(ServerState state, Request& request) {
  auto read = read_json_body<PasteSourceBody>(request);
  auto body = co_await std::move(read);
  // The body is judged before the slot is looked at: a bad body answers 400 even when nothing is
  // copied.
  if (!body) co_return api_error_response(std::move(body.error()));
  auto clip = engine::studio_clipboard_view(*state.engine);
  if (!clip) co_return api_error_response(clipboard_empty());
  // The payload goes into the command as it is, so its kind must be settled here; otherwise copied
  // filters would be sent as a source.
  if (clip->kind != ClipKind::Source) co_return api_error_response(holds_the_other(clip->kind));
  // The move empties only this request's view. The slot keeps its copy, which can be pasted again.
  studio::StudioCommand command = cmd::PasteSource{std::move(body->scene), std::move(clip->payload)};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> paste_filters_route(ServerState state, Request& request) {
  auto read = read_json_body<ClipFiltersBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto clip = engine::studio_clipboard_view(*state.engine);
  if (!clip) co_return api_error_response(clipboard_empty());
  if (clip->kind != ClipKind::Filters) co_return api_error_response(holds_the_other(clip->kind));
  // Starts as a paste onto a source: {"name":"Pic"} gives the target "Pic" without an item id, and
  // no source to compare.
  cmd::PasteFiltersFromClipboard paste{studio::FilterTarget{std::move(body->name), std::nullopt},
                                       std::move(clip->payload), {}};
  if (body->item) {
    // An item target names its scene; the source named beside it is the one the item must show.
    paste.source = std::move(paste.target.name);
    // This must follow the move above, because it overwrites the target that held the name.
    // {"name":"Cam","item":{"scene":"Main","id":2}} ends as source "Cam" and target item 2 in
    // "Main".
    paste.target = studio::FilterTarget{std::move(body->item->scene), body->item->id};
  }
  studio::StudioCommand command = std::move(paste);
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> clipboard_route(ServerState state, Request&) {
  const auto clip = engine::studio_clipboard_view(*state.engine);
  if (!clip) co_return api_error_response(clipboard_empty());
  co_return studio_value_reply(200, engine::studio_clip_json(*clip));
}

async::Task<Response> clear_clipboard_route(ServerState state, Request&) {
  // What the slot holds isn't asked, so clearing an empty one answers 204 too.
  engine::clear_studio_clipboard(*state.engine);
  co_return Response::empty(204);
}

}  // namespace

// The handlers are local to this file and are reached only through these bindings. A copy and a
// paste of the same kind differ by the "paste" step in the path.
void add_clipboard_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "GET", "/studio/engine/clipboard", clipboard_route);
  bind_studio_route(state, handlers, "DELETE", "/studio/engine/clipboard", clear_clipboard_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/clipboard/source", copy_source_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/clipboard/filters", copy_filters_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/clipboard/paste/source", paste_source_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/clipboard/paste/filters", paste_filters_route);
}

}  // namespace corvalith::server
