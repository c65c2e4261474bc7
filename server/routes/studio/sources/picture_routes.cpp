/*
 * Turns HTTP requests for pictures, thumbnails, stills and screenshots into one Studio command
 * each and passes back the Studio's JSON answer. A handler reads the path, the query and, for a
 * source's screenshot, the body, and replies with a refusal at the first value it cannot read, so
 * the command is built only from parsed input. Pictures and screenshots use the same addressing:
 * the target holds a source name alone, or a scene name with an item id, and the command's source
 * field then names the source expected there. The handlers keep no state between requests.
 */
#include "server/routes/studio/sources/picture_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/query_values.hpp"
#include "server/routes/studio/sources/picture_query.hpp"
#include "server/routes/studio/sources/still_query.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

constexpr std::uint32_t kThumbnailWidth = 256;

Response invalid_reply(std::string message) { return studio_error_reply(api_error(400, "invalid", std::move(message))); }

// Shared by the picture and screenshot routes, so half a pair is refused in the same words by
// both.
constexpr std::string_view kBothOrNeither = "scene, item: give both or neither.";

// Capture the source as this item of this scene shows it.
struct ScreenshotTarget {
  // Query and body are each read into this record, and either may hold only one half, so the
  // pairing is checked after the two are merged and not while reading.
  std::optional<std::string> scene;
  std::optional<std::int64_t> item;
};
CORVALITH_JSON_RECORD(ScreenshotTarget);
// Both fields may be left out, so a body of {"item":4} reads well and leaves scene empty for the
// query to fill.
CORVALITH_JSON_RECORD_FORM(ScreenshotTarget, "ScreenshotTarget",
                           json::field("scene", &ScreenshotTarget::scene, json::kDefault),
                           json::field("item", &ScreenshotTarget::item, json::kDefault))

std::expected<ScreenshotTarget, std::string> read_screenshot_query(std::optional<std::string_view> query) {
  ScreenshotTarget t;
  // Keys other than scene and item are passed over. A repeated key is refused, since the test is
  // whether the optional is already set, not what it holds: scene=A&scene=A fails too.
  for (auto& [key, value] : query_pairs(query)) {
    if (key == "scene") {
      if (t.scene) return std::unexpected(duplicate_query_field(key));
      t.scene = std::move(value);
    } else if (key == "item") {
      if (t.item) return std::unexpected(duplicate_query_field(key));
      auto item = query_decimal<std::int64_t>(value);
      if (!item) return std::unexpected(std::move(item.error()));
      t.item = *item;
    }
  }
  return t;
}

// Finds w among the query's pairs, ignoring other keys, and gives the fallback when it is absent.
// No range is applied here: w=63 is returned as 63, and the limit of 64 to 640 is enforced outside
// this function.
std::expected<std::uint32_t, std::string> read_width_query(std::optional<std::string_view> query,
                                                           std::uint32_t fallback) {
  std::optional<std::uint32_t> w;
  for (auto& [key, value] : query_pairs(query)) {
    if (key != "w") continue;
    if (w) return std::unexpected(duplicate_query_field(key));
    // A leading minus is refused before the number is parsed, so w=-1 gets this exact text
    // whatever query_decimal would say about it.
    if (value.starts_with('-')) return std::unexpected(std::string("invalid digit found in string"));
    auto read = query_decimal<std::uint32_t>(value);
    if (!read) return std::unexpected(std::move(read.error()));
    w = *read;
  }
  return w.value_or(fallback);
}

async::Task<Response> source_picture_route(ServerState state, Request& request) {
  auto query = read_picture_query(request.query());
  if (!query) co_return query_refusal_reply(query.error());
  // Comparing the two has_value results is an exclusive or: scene=Main alone gives true against
  // false and is refused, while both or neither go on.
  if (query->scene.has_value() != query->item.has_value()) co_return invalid_reply(std::string(kBothOrNeither));
  // Starts as a request for the source itself: the path's name with no item.
  cmd::Picture picture{{path_text(request, "name"), std::nullopt}, query->w, query->filters, {}};
  // A scene and an item together ask for that item, expected to show this source.
  if (query->scene && query->item) {
    // The name must leave target before target is overwritten on the next line. For
    // sources/Cam/picture?scene=Main&item=4 this gives source "Cam" and target "Main" with item 4;
    // in the other order the source's name would be lost.
    picture.source = std::move(picture.target.name);
    picture.target = {std::move(*query->scene), *query->item};
  }
  studio::StudioCommand command = std::move(picture);
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_picture_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto item = item_id_param(request, "id");
  // item_id_param fails with a finished Response, so it is returned as it is, unlike the query's
  // error, which still has to be wrapped.
  if (!item) co_return std::move(item.error());
  auto query = read_picture_query(request.query());
  if (!query) co_return query_refusal_reply(query.error());
  // Only the width and filters are taken from the query, as the path already names the scene and
  // item. The source stays empty, so no particular source is expected.
  studio::StudioCommand command = cmd::Picture{{std::move(scene), *item}, query->w, query->filters, {}};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> scene_thumbnail_route(ServerState state, Request& request) {
  auto w = read_width_query(request.query(), kThumbnailWidth);
  if (!w) co_return query_refusal_reply(w.error());
  studio::StudioCommand command = cmd::SceneThumbnail{path_text(request, "scene"), *w};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> screenshot_route(ServerState state, Request& request) {
  // The query is read before the body is awaited, so a bad query is refused without reading the
  // body.
  auto query = read_screenshot_query(request.query());
  if (!query) co_return query_refusal_reply(query.error());
  auto reading = read_optional_json_body<ScreenshotTarget>(request);
  auto body = co_await std::move(reading);
  // Two layers are unwrapped here: a failed read ends the request, while a missing body is a
  // success holding an empty optional, tested below.
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // The query is the base, and the body only fills what the query left out.
  ScreenshotTarget target = std::move(*query);
  if (*body) {
    // Only a value given on both sides can conflict. ?scene=Main with a body scene "Other" is
    // refused, while the same scene given twice is accepted.
    if (target.scene && (*body)->scene && *target.scene != *(*body)->scene) {
      co_return invalid_reply("scene: query and body do not match.");
    }
    if (target.item && (*body)->item && *target.item != *(*body)->item) {
      co_return invalid_reply("item: query and body do not match.");
    }
    if (!target.scene) target.scene = std::move((*body)->scene);
    if (!target.item) target.item = (*body)->item;
  }
  // Checked after merging, so ?scene=Main with the body {"item":4} passes, though neither half
  // would pass alone.
  if (target.scene.has_value() != target.item.has_value()) co_return invalid_reply(std::string(kBothOrNeither));
  cmd::Screenshot shot{{path_text(request, "name"), std::nullopt}, {}};
  // As for a picture: the item, expected to show this source.
  if (target.scene && target.item) {
    // Same order as in source_picture_route: save the source's name first, then replace the
    // target.
    shot.source = std::move(shot.target.name);
    shot.target = {std::move(*target.scene), *target.item};
  }
  studio::StudioCommand command = std::move(shot);
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

// The item whatever source it shows: the source's name is not checked.
async::Task<Response> item_screenshot_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto item = item_id_param(request, "id");
  if (!item) co_return std::move(item.error());
  // The request's body is not read on this route, so the empty object the page sends has no
  // effect.
  studio::StudioCommand command = cmd::Screenshot{{std::move(scene), *item}, {}};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

// A picker's still of a display, or of a window with `window`.
async::Task<Response> screen_still_route(ServerState state, Request& request) {
  auto id = u32_param(request, "id");
  if (!id) co_return std::move(id.error());
  auto query = read_screen_still_query(request.query());
  if (!query) co_return query_refusal_reply(query.error());
  // Displays and windows share the id in the path; the window value from the query goes along in
  // the command to tell them apart.
  studio::StudioCommand command = cmd::ScreenStill{*id, query->w, query->window, query->fresh};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

// A picker's still of what one setting of a source kind picks.
async::Task<Response> device_still_route(ServerState state, Request& request) {
  auto query = read_still_query(request.query());
  if (!query) co_return query_refusal_reply(query.error());
  studio::StudioCommand command =
      cmd::DeviceStill{std::move(query->kind), std::move(query->key), std::move(query->value), query->w, query->fresh};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

void add_picture_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // The names in braces are the ones the handlers pass to path_text, item_id_param and u32_param,
  // so a renamed placeholder has to be changed in both places.
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/picture", source_picture_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/items/{id}/picture", item_picture_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/thumbnail", scene_thumbnail_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/screens/{id}/still", screen_still_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/still", device_still_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/sources/{name}/screenshot", screenshot_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/scenes/{scene}/items/{id}/screenshot",
                    item_screenshot_route);
}

}  // namespace corvalith::server
