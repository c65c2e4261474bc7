/*
 * Serves the stream-info editor: one view of everything saved, applying an info to platforms,
 * category searches, and the presets. The handlers check and convert what the request holds, await
 * one engine call or two, and shape the result as JSON. Engine failures, connector failures and
 * bad input each have their own reply helper, so the error's type decides which one is used.
 * Applying is the one route where part of the work can succeed, and its status tells full, partial
 * and no success apart.
 */
#include "server/routes/streaminfo/stream_info_routes.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/streaminfo/category_search.hpp"
#include "engine/streaminfo/stream_info_apply.hpp"
#include "engine/streaminfo/stream_info_document.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

CORVALITH_JSON_RECORD_FORM(StreamInfoView, "StreamInfoView", json::field("last", &StreamInfoView::last),
                           json::field("presets", &StreamInfoView::presets),
                           json::field("history", &StreamInfoView::history),
                           json::field("platforms", &StreamInfoView::platforms))

CORVALITH_JSON_RECORD_FORM(StreamInfoApplyBody, "StreamInfoApplyRequest",
                           json::field("info", &StreamInfoApplyBody::info),
                           json::field("platforms", &StreamInfoApplyBody::platforms, json::kDefault))

namespace {

// A limit in characters, not bytes: 100 letters of two bytes each still pass, though they take 200
// bytes.
constexpr std::size_t kQueryChars = 100;

// The trimmed text, or none when it is empty or longer than 100 characters.
std::optional<std::string> search_text(const QueryMap& query) {
  // A missing q is treated as an empty one, so both come out as none. The trimmed view points into
  // the query map, which is why the result is a new string.
  const auto at = query.find("q");
  const std::string_view trimmed = base::trim(at == query.end() ? std::string_view() : std::string_view(at->second));
  if (trimmed.empty() || base::count_chars(trimmed) > kQueryChars) return std::nullopt;
  return std::string(trimmed);
}

// Keeps the member in the reply as null when there is no text, so every item has the same members.
json::Value text_or_null(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

// Loads the saved document first and the platforms' status second. If either fails the whole view
// is refused, so the page never gets half of it.
async::Task<Response> stream_info_route(ServerState state) {
  auto loading = engine::load_stream_info(*state.engine);
  auto doc = co_await std::move(loading);
  if (!doc) co_return engine_error_reply(std::move(doc.error()));
  auto reading = engine::reconnect_hint_text(*state.engine);
  auto platforms = co_await std::move(reading);
  if (!platforms) co_return engine_error_reply(std::move(platforms.error()));
  StreamInfoView view;
  // Has to come before the history is moved out below, as front() needs the entry still in place.
  // With an empty history last stays none and is not an error.
  if (!doc->history.empty()) view.last = doc->history.front();
  view.presets = std::move(doc->presets);
  view.history = std::move(doc->history);
  view.platforms = std::move(*platforms);
  co_return json_reply(200, json::to_text(view));
}

async::Task<Response> apply_route(ServerState state, Request& request) {
  auto read = read_json_body<StreamInfoApplyBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // None and an empty list differ: without platforms in the body the filter stays none, which
  // means every connected platform, while "platforms": [] makes a filter that holds nothing.
  std::optional<std::vector<core::Platform>> filter;
  if (body->platforms) {
    filter.emplace();
    for (const auto& name : *body->platforms) {
      auto platform = parse_platform_param(name);
      // One wrong name refuses the whole request, and as this happens before the apply call, no
      // platform has been changed by then.
      if (!platform) co_return api_error_response(std::move(platform.error()));
      filter->push_back(*platform);
    }
  }
  // An error here means the apply as a whole was refused. A platform that turned the change down
  // is counted in the outcome instead and handled below.
  auto applying = engine::apply_stream_info_all(state.engine, std::move(body->info), std::move(filter), std::nullopt);
  auto outcome = co_await std::move(applying);
  if (!outcome) co_return engine_error_reply(std::move(outcome.error()));
  json::Value out = json::Value::object();
  out["results"] = json::to_value(outcome->results);
  out["ok"] = outcome->ok;
  out["failed"] = outcome->failed;
  // Also true when there are no results at all, as ok and failed are then both 0.
  if (outcome->ok == 0) {
    // The refusal carries every platform's answer, so the page can say what each one said.
    json::Value error = json::Value::object();
    error["code"] = "stream_info_failed";
    error["message"] = "No platform took the change.";
    error["hint"] = "See what each platform said below.";
    out["error"] = std::move(error);
    co_return json_reply(422, json::value_to_text(out));
  }
  // With three platforms, 3 ok and 0 failed gives 200, and 2 ok and 1 failed gives 207 with the
  // same members. 0 ok has already left above with 422.
  co_return json_reply(outcome->failed == 0 ? 200 : 207, json::value_to_text(out));
}

async::Task<Response> categories_route(ServerState state, Request& request) {
  const auto query = query_map(request.query());
  const auto named = query.find("platform");
  // A missing platform is parsed as an empty name, so parse_platform_param decides on it as on any
  // other text. It runs before the check of q, so when both are wrong the reply is about the
  // platform.
  auto platform = parse_platform_param(named == query.end() ? std::string_view() : std::string_view(named->second));
  if (!platform) co_return api_error_response(std::move(platform.error()));
  const auto text = search_text(query);
  if (!text) co_return invalid_reply("q: type 1 to 100 characters to search.");
  auto searching = engine::search_platform_categories(*state.engine, *platform, *text);
  auto hits = co_await std::move(searching);
  // The search fails with a connector's error, not an engine's, so it is converted before it can
  // be answered.
  if (!hits) co_return api_error_response(api_error_from_connector(hits.error()));
  json::Value items = json::Value::array();
  for (const auto& hit : *hits) {
    json::Value item = json::Value::object();
    item["id"] = hit.id;
    item["name"] = hit.name;
    item["image_url"] = text_or_null(hit.image_url);
    items.push_back(std::move(item));
  }
  json::Value out = json::Value::object();
  out["platform"] = core::platform_name(*platform);
  out["items"] = std::move(items);
  co_return json_reply(200, json::value_to_text(out));
}

// Looks one name up across platforms, so it takes no platform parameter.
async::Task<Response> categories_as_route(ServerState state, Request& request) {
  const auto text = search_text(query_map(request.query()));
  if (!text) co_return invalid_reply("q: type 1 to 100 characters.");
  auto finding = engine::categories_everywhere(*state.engine, *text);
  // There is no refusal to check here: what was or wasn't found for a platform is told by its own
  // item, where name and note can each be null.
  const auto found = co_await std::move(finding);
  json::Value items = json::Value::array();
  for (const auto& f : found) {
    json::Value item = json::Value::object();
    item["platform"] = core::platform_name(f.platform);
    item["name"] = text_or_null(f.name);
    item["note"] = text_or_null(f.note);
    items.push_back(std::move(item));
  }
  json::Value out = json::Value::object();
  out["items"] = std::move(items);
  co_return json_reply(200, json::value_to_text(out));
}

async::Task<Response> create_preset_route(ServerState state, Request& request) {
  auto read = read_json_body<core::Preset>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // true asks for a new preset; the replace route passes false to the same function so that it
  // can't create one.
  auto saving = engine::save_stream_info_preset(*state.engine, std::move(*body), true);
  auto saved = co_await std::move(saving);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  // Answers the whole preset as saved, so the caller learns the id to use in later calls. The
  // replace route answers only id, name and updated_at.
  co_return json_reply(201, json::value_to_text(json::to_value(*saved)));
}

// Replaces the preset the path names, never makes one; the body's own id and
// time are ignored.
async::Task<Response> replace_preset_route(ServerState state, Request& request) {
  auto read = read_json_body<core::Preset>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Set after parsing, so the path's id overwrites whatever the body carried. The dereference
  // relies on the route being registered with an {id} segment; rename the two together.
  body->id = std::string(*request.param("id"));
  auto saving = engine::save_stream_info_preset(*state.engine, std::move(*body), false);
  auto saved = co_await std::move(saving);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  json::Value out = json::Value::object();
  out["id"] = saved->id;
  out["name"] = saved->name;
  out["updated_at"] = saved->updated_at;
  co_return json_reply(200, json::value_to_text(out));
}

async::Task<Response> delete_preset_route(ServerState state, Request& request) {
  auto deleting = engine::delete_stream_info_preset(*state.engine, *request.param("id"));
  auto deleted = co_await std::move(deleting);
  if (!deleted) co_return engine_error_reply(std::move(deleted.error()));
  // A delete has nothing left to show, so success is 204 with no body.
  co_return Response::empty(204);
}

}  // namespace

void add_stream_info_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/stream-info", [state](Request&) { return stream_info_route(state); }});
  handlers.push_back({"POST", "/stream-info/apply", [state](Request& r) { return apply_route(state, r); }});
  handlers.push_back({"GET", "/stream-info/categories", [state](Request& r) { return categories_route(state, r); }});
  handlers.push_back({"GET", "/stream-info/categories/as", [state](Request& r) { return categories_as_route(state, r); }});
  handlers.push_back({"POST", "/stream-info/presets", [state](Request& r) { return create_preset_route(state, r); }});
  // The name in braces is the key that request.param looks up in the replace and delete handlers.
  handlers.push_back({"PUT", "/stream-info/presets/{id}", [state](Request& r) { return replace_preset_route(state, r); }});
  handlers.push_back({"DELETE", "/stream-info/presets/{id}", [state](Request& r) { return delete_preset_route(state, r); }});
}

}  // namespace corvalith::server
